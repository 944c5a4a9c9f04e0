/*
 * Listens on a Unix socket, answers clients in a line-based speech protocol and records what they
 * send, so that tests can check it. One thread accepts connections and starts a further thread for
 * each, which splits the incoming bytes into lines and treats them as commands or as text to be
 * spoken. The records and counters are shared between these threads and the test under one mutex,
 * and a condition variable wakes the waiting calls when they change. A single byte in a pipe ends
 * all the threads at destruction.
 */
#include "support/fake_speech_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace {

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished client
    // into a false return; without it SIGPIPE could end the test process.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Commands and their words are in any letter case.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The answer to a command line (upper-cased), as the daemon gives it.
std::string Answer(const std::string& command) {
  if (command.rfind("SET self CLIENT_NAME", 0) == 0) return "208 OK CLIENT NAME SET\r\n";
  if (command.rfind("SET", 0) == 0) return "200 OK SET\r\n";
  if (command == "QUIT") return "231 HAPPY HACKING\r\n";
  // A hyphen after the code means more lines follow, a space marks the last one.
  if (command.rfind("HISTORY GET CLIENT_ID", 0) == 0) return "245-1\r\n245 OK CLIENT ID SENT\r\n";
  return "200 OK\r\n";
}

}  // namespace

FakeSpeechServer::FakeSpeechServer(std::string path, Mode mode) : path_(std::move(path)), mode_(mode) {
  ::unlink(path_.c_str());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Equal length is refused too, because the copy below includes the terminating null.
  if (path_.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path_);
  std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 8) != 0 || ::pipe(stop_) != 0)
    throw std::runtime_error("cannot listen on " + path_ + ": " + std::strerror(errno));
  // Started last, since the thread uses the listener and the pipe at once.
  accepter_ = std::thread([this] { Accept(); });
}

FakeSpeechServer::~FakeSpeechServer() {
  // Nobody reads this byte, so the pipe stays readable and wakes every poll, however many threads
  // there are.
  const char byte = 0;
  (void)!::write(stop_[1], &byte, 1);
  // No connection comes once the accepting thread has ended.
  accepter_.join();
  for (std::thread& thread : threads_) thread.join();
  ::close(listener_);
  ::close(stop_[0]);
  ::close(stop_[1]);
  ::unlink(path_.c_str());
}

std::vector<std::string> FakeSpeechServer::Spoken() {
  const std::lock_guard lock(mutex_);
  return spoken_;
}

std::vector<std::string> FakeSpeechServer::Commands() {
  const std::lock_guard lock(mutex_);
  return commands_;
}

std::size_t FakeSpeechServer::Connections() {
  const std::lock_guard lock(mutex_);
  return connections_;
}

bool FakeSpeechServer::WaitForSpoken(std::size_t n, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // The condition is tested before sleeping as well, so texts that came before the call count.
  return changed_.wait_for(lock, limit, [&] { return spoken_.size() >= n; });
}

bool FakeSpeechServer::WaitForClosed(std::size_t n, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return closed_ >= n; });
}

void FakeSpeechServer::Accept() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Held while the thread starts, so a connection is counted before its first command can be
    // recorded.
    const std::lock_guard lock(mutex_);
    ++connections_;
    threads_.emplace_back([this, fd] { Serve(fd); });
  }
}

void FakeSpeechServer::Serve(int fd) {
  std::string pending;
  bool closedByClient = false;
  bool inText = false;
  std::string text;
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) break;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      closedByClient = true;
      break;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    bool quit = false;
    // One read may hold several lines or part of one: after "SPEAK\r\nHel" the command is handled
    // and "Hel" waits in pending for the rest.
    for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 2);
      std::string reply;
      if (inText) {
        if (line == ".") {
          inText = false;
          std::size_t id = 0;
          {
            const std::lock_guard lock(mutex_);
            spoken_.push_back(text);
            // Taken under the same lock as the push, so the id is the text's position, counted
            // from 1.
            id = spoken_.size();
            changed_.notify_all();
          }
          text.clear();
          reply = "225-" + std::to_string(id) + "\r\n225 OK MESSAGE QUEUED\r\n";
        } else {
          // A line of the text; one that begins with a dot has it doubled.
          if (line.rfind("..", 0) == 0) line.erase(0, 1);
          if (!text.empty()) text += "\n";
          text += line;
          // Text lines get no reply; only the closing dot does.
          continue;
        }
      } else {
        {
          const std::lock_guard lock(mutex_);
          commands_.push_back(line);
        }
        const std::string command = Upper(line);
        if (command == "SPEAK") {
          inText = true;
          reply = "230 OK RECEIVING DATA\r\n";
        } else {
          reply = Answer(command);
          quit = command == "QUIT";
        }
      }
      // In Mute mode commands and texts are still recorded, and QUIT still ends the connection.
      if (mode_ == Mode::Answer && !WriteAll(fd, reply)) quit = true;
      if (quit) break;
    }
    if (quit) break;
  }
  ::close(fd);
  const std::lock_guard lock(mutex_);
  // Counts only connections where recv reported the end or an error, not those ended by QUIT, a
  // failed reply or the stop pipe.
  if (closedByClient) ++closed_;
  changed_.notify_all();
}
