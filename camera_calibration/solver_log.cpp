#include "solver_log.h"

#include <glog/logging.h>

#include <cstring>

namespace calibration {

namespace {

// Once per process: glog set up so that nothing reaches stderr or a file.
// Until it is set up, glog writes every warning to stderr. Its program name
// is kept on the heap, as glog holds the pointer and this module may be
// unloaded before the library.
void quiet_glog() {
  if (google::IsGoogleLoggingInitialized()) return;
  google::InitGoogleLogging(strdup("camera_calibration"));
  FLAGS_logtostderr = false;
  FLAGS_alsologtostderr = false;
  FLAGS_stderrthreshold = google::GLOG_FATAL;
  for (int severity = google::GLOG_INFO; severity <= google::GLOG_FATAL; ++severity)
    google::SetLogDestination(severity, "");  // no log file
}

}  // namespace

// Added for the length of one calibration only, so that glog never holds a
// sink of a module that is gone.
struct SolverLog::Sink : google::LogSink {
  std::function<void(const std::string&)> log;
  void send(google::LogSeverity severity, const char*, const char* base_filename, int line,
            const google::LogMessageTime&, const char* message, std::size_t length) override {
    if (log)
      log(std::string("solver ") + google::GetLogSeverityName(severity) + " (" + base_filename +
          ":" + std::to_string(line) + "): " + std::string(message, length) + "\n");
  }
};

SolverLog::SolverLog(std::function<void(const std::string&)> log) : sink_(new Sink) {
  quiet_glog();
  sink_->log = std::move(log);
  google::AddLogSink(sink_.get());
}

SolverLog::~SolverLog() { google::RemoveLogSink(sink_.get()); }

}  // namespace calibration
