// The solver's own logging (Ceres logs through glog) sent to a calibration's
// progress lines while it runs, and nowhere else: no stderr, no log files.
#ifndef CAMERA_CALIBRATION_SOLVER_LOG_H
#define CAMERA_CALIBRATION_SOLVER_LOG_H

#include <functional>
#include <memory>
#include <string>

namespace calibration {

class SolverLog {
 public:
  // LOG receives each line of the solver's log; an empty LOG drops them.
  explicit SolverLog(std::function<void(const std::string&)> log);
  ~SolverLog();
  SolverLog(const SolverLog&) = delete;
  SolverLog& operator=(const SolverLog&) = delete;

 private:
  struct Sink;
  std::unique_ptr<Sink> sink_;
};

}  // namespace calibration

#endif
