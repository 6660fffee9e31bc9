#include "platform/graph.h"
