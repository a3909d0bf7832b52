#pragma once

// Helpers of the benchmarks that start the real program in fresh processes: a fresh profile per start, the
// monotonic clock the program's start-up marks use, the marks read from its standard error, its memory
// from /proc, and one row of the summary table that scripts/bench prints.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace probe {

inline qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double minimum(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// One row of the table scripts/bench prints: what is measured, the figure, the baseline measured in the
// same run, their ratio and the goal, as text. A benchmark reports; it fails nothing.
inline void tableRow(const QString &measure, const QString &figure, const QString &baseline, const QString &ratio,
                     const QString &goal)
{
    std::printf("TABLE\t%s\t%s\t%s\t%s\t%s\n", qPrintable(measure), qPrintable(figure), qPrintable(baseline),
                qPrintable(ratio), qPrintable(goal));
    std::fflush(stdout);
}

// A started program with its own fresh profile; stopped and reaped when it goes.
class Process {
public:
    Process(const QString &program, const QStringList &arguments)
    {
        const QString home = m_profile.path();
        const QList<QPair<QByteArray, QString>> overrides{
            {"HOME", home},
            {"XDG_CONFIG_HOME", home + QStringLiteral("/config")},
            {"XDG_DATA_HOME", home + QStringLiteral("/data")},
            {"XDG_CACHE_HOME", home + QStringLiteral("/cache")},
            {"XDG_RUNTIME_DIR", home + QStringLiteral("/run")},
            {"TIDRANEWS_STARTUP_TRACE", QStringLiteral("1")},
        };
        QDir().mkpath(home + QStringLiteral("/run"));
        QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        std::vector<QByteArray> env;
        for (char **e = environ; *e; ++e) {
            const QByteArray entry(*e);
            const QByteArray name = entry.left(entry.indexOf('='));
            if (std::none_of(overrides.begin(), overrides.end(), [&](const auto &o) { return o.first == name; }))
                env.push_back(entry);
        }
        for (const auto &o : overrides)
            env.push_back(o.first + '=' + o.second.toLocal8Bit());
        std::vector<char *> envp;
        for (QByteArray &entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        std::vector<QByteArray> args{program.toLocal8Bit()};
        for (const QString &a : arguments)
            args.push_back(a.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        m_startNs = monotonicNs();
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        m_errFd = pipeFds[0];
        fcntl(m_errFd, F_SETFL, O_NONBLOCK);
    }

    ~Process()
    {
        stop();
        if (m_errFd >= 0)
            close(m_errFd);
    }

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // The clock just before the program was executed.
    qint64 startNs() const { return m_startNs; }

    // Reads what the program wrote so far; the time of a mark, or -1 while it has not come.
    qint64 mark(const QByteArray &name)
    {
        drain();
        return m_marks.value(name, -1);
    }

    // Waits for a mark up to `timeoutMs`; its time, or -1.
    qint64 waitForMark(const QByteArray &name, int timeoutMs)
    {
        const qint64 end = monotonicNs() + qint64(timeoutMs) * 1000000;
        while (mark(name) < 0 && monotonicNs() < end) {
            pollfd fd{m_errFd, POLLIN, 0};
            poll(&fd, 1, 5);
        }
        return mark(name);
    }

    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            usleep(10000);
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // A field of /proc/<pid>/smaps_rollup in KiB ("Anonymous", "Pss", "Rss"), or -1.
    qint64 rollupKiB(const QByteArray &field) const
    {
        QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(m_pid));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith(field + ':'))
                return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }

private:
    void drain()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(m_errFd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            m_pending.append(buffer, int(n));
        }
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "tidranews-startup" && !m_marks.contains(parts[1]))
                m_marks.insert(parts[1], parts[2].toLongLong());
        }
    }

    QTemporaryDir m_profile;
    pid_t m_pid = -1;
    int m_errFd = -1;
    qint64 m_startNs = 0;
    QByteArray m_pending;
    QHash<QByteArray, qint64> m_marks;
};

} // namespace probe
