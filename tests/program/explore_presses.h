// Keys for explore states in tests, written as --keys takes them: "3 <Left> <Left>".
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "program/explore_keys.h"
#include "program/explore_state.h"

namespace explore_test {

// The keys `first`, then `key` `times` times.
inline std::string ThenRepeated(const char* first, const char* key, int times) {
  std::string keys(first);
  for (int i = 0; i < times; ++i) keys.append(" ").append(key);
  return keys;
}

// Applies the keys to the state, as the session applies them.
inline void Press(program::TExploreState& state, const std::string& keys) {
  std::string problem;
  const auto parsed = program::ParseKeyNames(keys, problem);
  ASSERT_TRUE(parsed) << problem;
  for (const devices::TKeyCode key : *parsed) program::ApplyKey(state, key);
}

// The state after the keys, from the demonstration's laws at a fixed clock, in English.
inline program::TExploreState After(const std::string& keys) {
  program::TExploreState state = program::InitialExploreState({12, 34, 56, 78}, true);
  Press(state, keys);
  return state;
}

}  // namespace explore_test
