#pragma once

#include "instrument_model.h"
#include "sim_options.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The instrument on a pseudo-terminal: the program opens devicePath() as its serial port. Lines
// end at CR (LF is ignored); each is echoed and answered by the model. S-record blocks (a slot
// header line up to the end record) are taken without echo and acknowledged once at the end.
// It can also listen on a TCP port of 127.0.0.1, as a serial-to-network box in raw mode does:
// one connection at a time (a new one replaces the old), answered on the line the command came
// from, and a hang-up there closes the connection while the listener waits for the next.
class SimServer
{
public:
    SimServer() = default;
    ~SimServer();
    SimServer(const SimServer &) = delete;
    SimServer &operator=(const SimServer &) = delete;

    // tcpPort 0 listens on a free port of 127.0.0.1, a positive one on that port, -1 not at all.
    bool start(const SimOptions &options, std::string *error, int tcpPort = -1);
    std::string devicePath() const { return path_; }
    // The TCP port listened on, -1 when none.
    int tcpPort() const { return tcpPort_; }
    // Connections accepted on it since start().
    int tcpConnections() const { return accepted_; }
    void stop();

    // Takes effect from the next received line; the log file stays the one given to start().
    void setOptions(const SimOptions &options);
    // Every line received so far, in order (empty lines and S-record lines included).
    std::vector<std::string> received() const;
    // A copy of the instrument's state, for tests that look past the answers.
    InstrumentModel model() const;

private:
    void serve();
    void takeBytes(const char *data, std::size_t size);
    void handleLine(const std::string &line);
    bool handleBlockLine(const std::string &line, const SimOptions &options);
    void reply(const std::string &front, const std::string &answer, bool hangUpAfterFront,
               const SimOptions &options);
    bool send(const std::string &bytes, bool wire);
    bool waitWritable();
    bool pause(int ms);
    void hangUp();
    void closeLine();
    bool listen(int port, std::string *error);
    void acceptClient();
    void closeClient();
    void closeListener();

    int master_ = -1;
    int slave_ = -1;  // held open so the master sees no hang-up while the program's port is closed
    int wake_ = -1;   // eventfd that interrupts every wait when stop() is called
    int listen_ = -1; // TCP listener on 127.0.0.1
    int client_ = -1; // the TCP connection being served
    int out_ = -1;    // where answers go: the line the command being answered came from
    int tcpPort_ = -1;
    std::atomic<int> accepted_{0};
    std::string path_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_; // options_, model_ and received_ are shared with the caller
    SimOptions options_;
    InstrumentModel model_;
    std::vector<std::string> received_;

    // Serving thread only.
    std::ofstream log_;
    std::string pending_;
    bool overlong_ = false;
    std::vector<std::string> block_;
    int answered_ = 0;
};
