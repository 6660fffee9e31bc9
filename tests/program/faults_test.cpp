// The fault handler's pieces: the exit code of each fault, the runtime error line, and the scope
// that switches the traps.
#include "program/faults.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cfenv>
#include <cstdlib>

namespace {

using program::TExitCode;

TEST(FaultExitCode, EachFaultHasItsRuntimeErrorNumber) {
  EXPECT_EQ(program::FaultExitCode(FPE_FLTDIV), TExitCode::kDivisionByZero);
  EXPECT_EQ(program::FaultExitCode(FPE_INTDIV), TExitCode::kDivisionByZero);
  EXPECT_EQ(program::FaultExitCode(FPE_FLTOVF), TExitCode::kOverflow);
  EXPECT_EQ(program::FaultExitCode(FPE_FLTINV), TExitCode::kInvalidOperation);
  EXPECT_EQ(program::FaultExitCode(FPE_FLTSUB), TExitCode::kInvalidOperation);
}

TEST(RuntimeErrorLine, NumberInDecimalAndOffsetAsTwoFourDigitHexHalves) {
  struct TCase {
    TExitCode code;
    std::uint32_t offset;
    const char* line;
  };
  const TCase cases[] = {
      {TExitCode::kDivisionByZero, 0x0001'2A3Fu, "Runtime error 200 at 0001:2A3F.\n"},
      {TExitCode::kOverflow, 0x0000'0000u, "Runtime error 205 at 0000:0000.\n"},
      {TExitCode::kInvalidOperation, 0xFFFF'FFFFu, "Runtime error 207 at FFFF:FFFF.\n"},
      {TExitCode::kInvalidOperation, 0x00AB'000Cu, "Runtime error 207 at 00AB:000C.\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(program::RuntimeErrorLine(c.code, c.offset).view(), c.line);
  }
}

constexpr int kTrapped = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

TEST(TrapScope, SwitchesTheTrapsAndRestoresThemNested) {
  ASSERT_EQ(fegetexcept() & kTrapped, 0);
  {
    const program::TrapScope on(program::TTraps::kOn);
    EXPECT_EQ(fegetexcept() & kTrapped, kTrapped);
    {
      const program::TrapScope off(program::TTraps::kOff);
      EXPECT_EQ(fegetexcept() & kTrapped, 0);
      // A backend's untrapped fault leaves a flag; it must not trap once the traps are back.
      volatile float zero = 0.0f;
      volatile float quotient = 1.0f / zero;
      static_cast<void>(quotient);
    }
    EXPECT_EQ(fegetexcept() & kTrapped, kTrapped);
    EXPECT_EQ(std::fetestexcept(kTrapped), 0);
  }
  EXPECT_EQ(fegetexcept() & kTrapped, 0);
}

TEST(TrapScopeDeathTest, AnExtendedPrecisionFaultStillPendingWhenTheScopeEndsIsReported) {
  // The coprocessor holds a fault of its last instruction until its next one; the store to single
  // precision below overflows and is that last instruction when the scope closes.
  EXPECT_EXIT(
      {
        program::InstallFaultHandler();
        {
          const program::TrapScope on(program::TTraps::kOn);
          volatile long double huge = 1e300L;
          volatile float stored = static_cast<float>(huge);
          static_cast<void>(stored);
        }
        std::_Exit(0);
      },
      testing::ExitedWithCode(205), "");
}

}  // namespace
