// Models from data, on Jang's Mackey-Glass files (../shared/data/mackey-glass,
// or the folder of TSK_MACKEY_GLASS): the conformance of jang-table6.fis, the
// fits of each structure and tuning, one model of two outputs against two
// models of one, the time per epoch per 1000 rows and rule, and the scaling
// with threads. A program of its own, printing tables: the figures are ratios
// within one run.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "api/fit.h"
#include "api/model.h"

using namespace tskfuzzy;

namespace {

// Both arrays are row-major: row i has its inputs at x[i * inputs] and its outputs at y[i *
// outputs]. view() only borrows the two vectors, so the table must outlive the view and must not
// grow while a view is in use.
struct Table {
  std::vector<double> x, y;
  std::size_t rows = 0;
  int inputs = 4, outputs = 1;
  DataView view() const { return {x.data(), y.data(), rows, inputs, outputs}; }
};

// Reads whitespace-separated groups of five numbers, four inputs and then the target. Reading ends
// at the first group that does not parse in full, and a file that cannot be opened gives zero
// rows, which main catches by its row count.
Table load(const std::string& path) {
  Table t;
  std::ifstream file(path);
  double v[5];
  while (file >> v[0] >> v[1] >> v[2] >> v[3] >> v[4]) {
    t.x.insert(t.x.end(), v, v + 4);
    t.y.push_back(v[4]);
    ++t.rows;
  }
  return t;
}

// The machine's load (/proc/loadavg), where there is one: the figures of a
// shared machine are read beside it.
void print_load(const char* when) {
  std::ifstream file("/proc/loadavg");
  std::string line;
  if (std::getline(file, line)) std::printf("load %s: %s\n", when, line.c_str());
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// With several outputs the squared errors are pooled over rows * outputs values. The divisor is
// that same count, so the table must not be empty.
double rmse(const Model& m, const Table& t) {
  std::vector<double> y(t.rows * t.outputs);
  m.evaluate(t.x.data(), y.data(), t.rows);
  double s = 0;
  for (std::size_t i = 0; i < y.size(); ++i) s += (y[i] - t.y[i]) * (y[i] - t.y[i]);
  return std::sqrt(s / y.size());
}

// threads is only printed: the caller passes the core count while the options keep their default
// thread setting. The rule count is that of output 0.
void row(const char* name, const FitResult& r, double seconds, unsigned threads) {
  std::printf("%-34s %6d %6zu %5d %8.3f %8u %10.6f %10.6f\n", name, r.model.rules(0),
              r.history.size() - 1, r.best_epoch, seconds, threads, r.training, r.checking);
}

}  // namespace

int main() {
  const char* folder = std::getenv("TSK_MACKEY_GLASS");
  std::string const dir = folder ? folder : TSK_SOURCE_DIR "/../shared/data/mackey-glass";
  Table const train = load(dir + "/jang-trn.dat"), check = load(dir + "/jang-chk.dat");
  // Returns 0, so a run without the data still counts as a success.
  if (train.rows != 500 || check.rows != 500) {
    std::printf("Mackey-Glass files not found in %s (set TSK_MACKEY_GLASS)\n", dir.c_str());
    return 0;
  }
  unsigned const cores = std::thread::hardware_concurrency();
  print_load("at the start");

  Model const jang = Model::read(dir + "/jang-table6.fis");
  std::printf(
      "Conformance: jang-table6.fis, training RMSE %.5f, checking RMSE %.5f (paper: 0.00148, "
      "0.00163)\n\n",
      rmse(jang, train), rmse(jang, check));

  std::printf("%-34s %6s %6s %5s %8s %8s %10s %10s\n", "fit", "rules", "epochs", "best", "time s",
              "threads", "train", "check");
  // Kept as a named object because fit takes its address. It points into check, which lives until
  // the end of main.
  DataView const checking = check.view();
  struct Case {
    const char* name;
    FitOptions options;
  };
  std::vector<Case> cases;
  // One options object is edited from case to case and copied at each push_back, so a setting
  // carries over until it is changed, and reordering the cases changes what they fit.
  FitOptions o;
  o.functions = {2};
  o.patience = 0;
  o.epochs = 100;
  cases.push_back({"grid 2 bellmf, lm (default)", o});
  o.tuning = Tuning::Hybrid;
  o.epochs = 500;
  cases.push_back({"grid 2 bellmf, hybrid 500", o});
  o.tuning = Tuning::LevenbergMarquardt;
  o.all_parameters = true;
  o.epochs = 100;
  cases.push_back({"grid 2 bellmf, lm-all", o});
  // Undoes the setting of the lm-all case; the 100 epochs carry over. Three functions on each of
  // four inputs make a grid of 3^4 = 81 rules, against 2^4 = 16 before.
  o.all_parameters = false;
  o.functions = {3};
  o.patience = 20;
  cases.push_back({"grid 3 bellmf, lm", o});
  FitOptions s;
  s.structure = Structure::Subtractive;
  s.radius = 0.5;
  cases.push_back({"subtractive r=0.5, lm", s});
  FitOptions c;
  c.structure = Structure::CMeans;
  c.clusters = 16;
  cases.push_back({"c-means 16, lm", c});
  for (Case& k : cases) {
    // The clock covers the fit alone, not the printing of its row.
    auto const start = std::chrono::steady_clock::now();
    FitResult const r = fit(train.view(), k.options, &checking);
    row(k.name, r, seconds_since(start), cores);
  }

  // Two outputs: x(t+6) and x(t+6)^2, once together and once apart.
  Table two = train, two_check = check;
  for (Table* t : {&two, &two_check}) {
    // Built aside because t->y is being read. Targets 0.5 and 0.2 become 0.5, 0.25, 0.2, 0.04, two
    // values a row.
    std::vector<double> y;
    for (double v : t->y) y.insert(y.end(), {v, v * v});
    t->y = y;
    t->outputs = 2;
  }
  // The joint fit and both separate fits share these options, so only the number of outputs
  // differs between them.
  FitOptions m;
  m.patience = 0;
  m.epochs = 50;
  DataView const two_checking = two_check.view();
  auto start = std::chrono::steady_clock::now();
  FitResult const joint = fit(two.view(), m, &two_checking);
  double const joint_time = seconds_since(start);
  double apart_time = 0, apart_error = 0;
  for (int out = 0; out < 2; ++out) {
    Table one = two, one_check = two_check;
    for (Table* t : {&one, &one_check}) {
      std::vector<double> y;
      // Picks one column of the interleaved targets: row 3 of output 1 is at index 7.
      for (std::size_t i = 0; i < t->rows; ++i) y.push_back(t->y[2 * i + out]);
      t->y = y;
      t->outputs = 1;
    }
    DataView const one_checking = one_check.view();
    start = std::chrono::steady_clock::now();
    FitResult const r = fit(one.view(), m, &one_checking);
    // Only the two fits are added up; splitting the tables happens before the clock starts.
    apart_time += seconds_since(start);
    // Squares are summed so that the printed value is the RMSE over both outputs together: 0.003
    // and 0.004 give sqrt((9e-6 + 16e-6) / 2), about 0.00354.
    apart_error += r.checking * r.checking;
  }
  std::printf(
      "\nTwo outputs, 50 epochs: one model %.3f s, checking RMSE %.6f; two models %.3f s, %.6f\n",
      joint_time, joint.checking, apart_time, std::sqrt(apart_error / 2));

  // Speed on larger data: the training rows repeated with small offsets.
  Table big;
  // 200 copies of 500 rows make 100,000. The last copy is shifted by 0.0199, and the targets stay
  // as they were.
  for (int copy = 0; copy < 200; ++copy)
    for (std::size_t i = 0; i < train.rows; ++i) {
      for (int k = 0; k < 4; ++k) big.x.push_back(train.x[4 * i + k] + 1e-4 * copy);
      big.y.push_back(train.y[i]);
      ++big.rows;
    }
  std::printf("\nPer epoch on %zu rows, 16 rules (grid 2 bellmf):\n", big.rows);
  print_load("before");
  std::printf("%-8s %8s %12s %12s %22s\n", "tuning", "threads", "s / epoch", "speed-up",
              "us / epoch / 1000 rows / rule");
  for (Tuning tuning : {Tuning::Hybrid, Tuning::LevenbergMarquardt}) {
    // The baseline of the speed-up, set again for each tuning. The thread counts must start at 1,
    // or the ratio would be taken from zero.
    double one_thread = 0;
    for (unsigned threads : {1u, 2u, 4u, 8u}) {
      if (threads > cores) break;
      FitOptions f;
      f.tuning = tuning;
      f.epochs = 5;
      f.patience = 0;
      f.threads = threads;
      start = std::chrono::steady_clock::now();
      FitResult const r = fit(big.view(), f);
      // The time is that of the whole call, so any setup inside fit is spread over the epochs.
      double const per = seconds_since(start) / (r.history.size());
      if (threads == 1) one_thread = per;
      // The last column divides by thousands of rows and by the 16 rules: 0.016 s per epoch is
      // 16,000 us, over 100 and 16 that is 10.
      std::printf("%-8s %8u %12.4f %12.2f %22.3f\n", tuning == Tuning::Hybrid ? "hybrid" : "lm",
                  threads, per, one_thread / per, per * 1e6 / (big.rows / 1000.0) / 16);
    }
  }
  print_load("after");
  return 0;
}
