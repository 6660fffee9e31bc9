// Times two commands against each other: runs them alternately, each with standard input and
// output on /dev/null, and prints for each the median wall time from spawn to exit with its
// interquartile range, the median peak memory, and the median of the per-pair time ratios.
//   measdemo_interleave RUNS COMMAND_A ARGS... -- COMMAND_B ARGS...
// Spawning through posix_spawn and timing with the monotonic clock keeps the harness's own cost
// small against a process of a millisecond. The first runs warm the caches and are not counted.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kWarmUpRuns = 10;

struct TSample {
  double micros;
  double peakMiB;
};

struct TSpread {
  double p25, median, p75;
};

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "measdemo_interleave: %s\n", why.c_str());
  std::exit(2);
}

// One run of `argv`; its wall time and peak resident memory. A failed run ends the measurement.
TSample RunOnce(const std::vector<char*>& argv) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) Fail(std::string("cannot run ") + argv[0] + ": " + std::strerror(spawned));
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) Fail("lost a child process");
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Fail(std::string(argv[0]) + " did not end with exit code 0");
  }
  return {std::chrono::duration<double, std::micro>(end - start).count(),
          static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double Quantile(std::vector<double> values, double q) {
  std::ranges::sort(values);
  const double at = q * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(at);
  const std::size_t above = std::min(below + 1, values.size() - 1);
  const double weight = at - static_cast<double>(below);
  return values[below] * (1.0 - weight) + values[above] * weight;
}

TSpread SpreadOf(const std::vector<double>& values) {
  return {Quantile(values, 0.25), Quantile(values, 0.5), Quantile(values, 0.75)};
}

void PrintTimes(const char* program, const std::vector<TSample>& samples) {
  std::vector<double> micros;
  std::vector<double> peaks;
  for (const TSample& s : samples) {
    micros.push_back(s.micros);
    peaks.push_back(s.peakMiB);
  }
  const TSpread t = SpreadOf(micros);
  const char* slash = std::strrchr(program, '/');
  std::printf("%-22s median %6.0f us  (IQR %.0f to %.0f us), peak memory %.1f MiB\n",
              slash != nullptr ? slash + 1 : program, t.median, t.p25, t.p75, Quantile(peaks, 0.5));
}

// The two commands of the command line, as null-terminated argument vectors.
std::pair<std::vector<char*>, std::vector<char*>> SplitCommands(int argc, char** argv) {
  std::vector<char*> first;
  std::vector<char*> second;
  std::vector<char*>* current = &first;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0 && current == &first) {
      current = &second;
      continue;
    }
    current->push_back(argv[i]);
  }
  if (first.empty() || second.empty()) Fail("usage: measdemo_interleave RUNS A... -- B...");
  first.push_back(nullptr);
  second.push_back(nullptr);
  return {first, second};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) Fail("usage: measdemo_interleave RUNS A... -- B...");
  const int runs = std::atoi(argv[1]);
  if (runs < 1) Fail("RUNS must be a positive number");
  const auto [first, second] = SplitCommands(argc, argv);
  for (int i = 0; i < kWarmUpRuns; ++i) {
    RunOnce(first);
    RunOnce(second);
  }
  std::vector<TSample> a;
  std::vector<TSample> b;
  std::vector<double> ratios;
  for (int i = 0; i < runs; ++i) {
    a.push_back(RunOnce(first));
    b.push_back(RunOnce(second));
    ratios.push_back(a.back().micros / b.back().micros);
  }
  std::printf("%d runs of each, alternating\n", runs);
  PrintTimes(first[0], a);
  PrintTimes(second[0], b);
  const TSpread r = SpreadOf(ratios);
  std::printf("%-22s median %6.2f     (IQR %.2f to %.2f)\n", "ratio", r.median, r.p25, r.p75);
}
