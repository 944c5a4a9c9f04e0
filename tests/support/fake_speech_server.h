// A stand-in for the speech daemon on a Unix socket, for the tests of the
// desktop's speech: it speaks the daemon's text protocol (SSIP) as far as a
// client that sets itself up, says texts and quits needs, and keeps what it
// was told. Nothing is spoken.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeSpeechServer {
 public:
  enum class Mode {
    Answer,  // answers every command, as the daemon does
    Mute,    // takes connections and reads, but never answers: a daemon that hangs
  };
  // Listens on `path` (removed first, and again at the end).
  explicit FakeSpeechServer(std::string path, Mode mode = Mode::Answer);
  ~FakeSpeechServer();
  FakeSpeechServer(const FakeSpeechServer&) = delete;
  FakeSpeechServer& operator=(const FakeSpeechServer&) = delete;

  // As SPEECHD_ADDRESS takes it.
  std::string Address() const { return "unix_socket:" + path_; }
  // The texts of the SPEAK commands, in the order they came.
  std::vector<std::string> Spoken();
  // Every command line as it came, in order (the texts not among them).
  std::vector<std::string> Commands();
  // Until `n` texts have come or `limit` has passed; true when they came.
  bool WaitForSpoken(std::size_t n, std::chrono::milliseconds limit);
  std::size_t Connections();
  // Until `n` connections have been closed by their clients, or `limit` has
  // passed; true when they were.
  bool WaitForClosed(std::size_t n, std::chrono::milliseconds limit);

 private:
  void Accept();
  void Serve(int fd);

  const std::string path_;
  const Mode mode_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};  // a pipe: written to end every thread
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> spoken_, commands_;
  std::size_t connections_ = 0, closed_ = 0;
  std::vector<std::thread> threads_;  // one a connection
  std::thread accepter_;
};
