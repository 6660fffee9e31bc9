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

TEST(FlaggedFaultExitCode, AnInfinityFromADivisionOrOverflowComesBeforeWhatTurnedInvalid) {
  struct TCase {
    int flags;
    TExitCode code;
  };
  const TCase cases[] = {
      {0, TExitCode::kOk},
      {FE_INEXACT | FE_UNDERFLOW, TExitCode::kOk},
      {FE_DIVBYZERO, TExitCode::kDivisionByZero},
      {FE_OVERFLOW | FE_INEXACT, TExitCode::kOverflow},
      {FE_INVALID, TExitCode::kInvalidOperation},
      {FE_DIVBYZERO | FE_INVALID, TExitCode::kDivisionByZero},
      {FE_OVERFLOW | FE_INVALID, TExitCode::kOverflow},
      {FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID, TExitCode::kDivisionByZero},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(program::FlaggedFaultExitCode(c.flags), c.code);
  }
}

constexpr int kTrapped = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

bool TrapsEnabled() {
  return (fegetexcept() & kTrapped) == kTrapped;
}

TEST(TrapScope, SwitchesTheDetectionAndRestoresItNested) {
  using program::CurrentFaultDetection;
  using program::TFaultDetection;
  ASSERT_EQ(CurrentFaultDetection(), TFaultDetection::kNone);
  ASSERT_FALSE(TrapsEnabled());
  {
    const program::TrapScope on(program::TTraps::kOn);
    const TFaultDetection own = CurrentFaultDetection();
#if defined(__x86_64__)
    EXPECT_EQ(own, TFaultDetection::kTraps);
#else
    EXPECT_NE(own, TFaultDetection::kNone);
#endif
    EXPECT_EQ(TrapsEnabled(), own == TFaultDetection::kTraps);
    {
      const program::TrapScope off(program::TTraps::kOff);
      EXPECT_EQ(CurrentFaultDetection(), TFaultDetection::kNone);
      EXPECT_FALSE(TrapsEnabled());
      // A backend's undetected fault leaves a flag; it must not count once detection is back.
      volatile float zero = 0.0f;
      volatile float quotient = 1.0f / zero;
      static_cast<void>(quotient);
    }
    EXPECT_EQ(CurrentFaultDetection(), own);
    EXPECT_EQ(TrapsEnabled(), own == TFaultDetection::kTraps);
    EXPECT_EQ(std::fetestexcept(kTrapped), 0);
  }
  EXPECT_EQ(CurrentFaultDetection(), TFaultDetection::kNone);
  EXPECT_FALSE(TrapsEnabled());
}

TEST(TrapScopeDeathTest, AFaultOfTheOwnArithmeticEndsTheProgramBeforeTheNextBackendCall) {
  // Trapped, the division ends the program at once; found by the flags, it ends it when the
  // backend's scope begins. Either way the backend is never reached.
  EXPECT_EXIT(
      {
        program::InstallFaultHandler();
        const program::TrapScope on(program::TTraps::kOn);
        volatile float zero = 0.0f;
        volatile float quotient = 1.0f / zero;
        static_cast<void>(quotient);
        const program::TrapScope backend(program::TTraps::kOff);
        std::_Exit(0);
      },
      testing::ExitedWithCode(200), "");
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
