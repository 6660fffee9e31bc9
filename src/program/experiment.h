// The repeated experiments' view of the explore mode: one experiment is the one explore shows
// (RunExperiment: the five series for the current setup at a clock reading, made without drawing)
// and their moments. This is the one place where the explore mode's setup meets the inference
// layer.
#pragma once

#include "inference/job_run.h"
#include "inference/repeated.h"
#include "program/explore_state.h"

namespace program {

// The experiment of the state's laws, spreads, N and sampling scheme, the laws' means and standard
// deviations, and the state's clock reading as the current one. Its Run may be called on several
// threads at once; each call seeds every series from its reading and leaves the calling thread's
// random state as it was.
inference::TExperimentDesign ExperimentDesign(const TExploreState& state);

// Options for runs of the program's own arithmetic: on every thread that runs a block, arithmetic
// faults are detected as in the demonstration (trapped, or found by the exception flags when the
// block ends) and end the program with their runtime error line. `threads` as in TRunOptions.
inference::TRunOptions TrappedRunOptions(unsigned threads = 0);

}  // namespace program
