#include "instrum/instrum.h"
