#pragma once
// A plain libpq session on one of a suite's database copies, for the tests of
// the fixed-asset server objects: statements with bound parameters, results
// as text (null as ""), the server's message on failure, and a query sent
// without waiting for its answer (to see one session wait for another).
#include <libpq-fe.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kvo::test {

using Rows = std::vector<std::vector<std::string>>;
using Param = std::optional<std::string>;

class PgSession {
public:
    explicit PgSession(const std::string& conninfo) : c_(PQconnectdb(conninfo.c_str())) {
        if (PQstatus(c_) != CONNECTION_OK) {
            const std::string msg = PQerrorMessage(c_);
            PQfinish(c_);
            throw std::runtime_error("connection failed: " + msg);
        }
    }
    ~PgSession() { PQfinish(c_); }
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    // Runs one statement; throws std::runtime_error with the server's primary
    // message when it fails.
    Rows query(const std::string& sql, const std::vector<Param>& params = {}) {
        send(sql, params);
        return collect();
    }
    void exec(const std::string& sql, const std::vector<Param>& params = {}) { query(sql, params); }
    // First column of the first row ("" for null or no row).
    std::string value(const std::string& sql, const std::vector<Param>& params = {}) {
        const Rows r = query(sql, params);
        return r.empty() || r[0].empty() ? std::string() : r[0][0];
    }
    // The server's message of a statement that must fail ("" when it worked).
    std::string error(const std::string& sql, const std::vector<Param>& params = {}) {
        try {
            query(sql, params);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return {};
    }

    // Sends a statement without waiting; collect() waits for its answer.
    void sendAsync(const std::string& sql, const std::vector<Param>& params = {}) { send(sql, params); }
    Rows collect() {
        Rows out;
        std::string failure;
        while (PGresult* r = PQgetResult(c_)) {
            const auto st = PQresultStatus(r);
            if (st == PGRES_TUPLES_OK) {
                out.clear();
                for (int i = 0; i < PQntuples(r); ++i) {
                    std::vector<std::string> row;
                    for (int j = 0; j < PQnfields(r); ++j) row.emplace_back(PQgetvalue(r, i, j));
                    out.push_back(std::move(row));
                }
            } else if (st != PGRES_COMMAND_OK && failure.empty()) {
                const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
                failure = primary ? primary : PQresultErrorMessage(r);
            }
            PQclear(r);
        }
        if (!failure.empty()) throw std::runtime_error(failure);
        return out;
    }
    int backendPid() const { return PQbackendPID(c_); }
    // True once `other` waits on a lock, as this session sees it (asked
    // every 50 ms, for up to 10 s).
    bool seesWaitingOnLock(const PgSession& other) {
        for (int i = 0; i < 200; ++i) {
            if (value("SELECT wait_event_type FROM pg_stat_activity WHERE pid = $1::integer",
                      {std::to_string(other.backendPid())}) == "Lock")
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    void send(const std::string& sql, const std::vector<Param>& params) {
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const Param& p : params) values.push_back(p ? p->c_str() : nullptr);
        const int ok = PQsendQueryParams(c_, sql.c_str(), static_cast<int>(params.size()), nullptr,
                                         values.empty() ? nullptr : values.data(), nullptr, nullptr, 0);
        if (!ok) throw std::runtime_error(std::string("send failed: ") + PQerrorMessage(c_));
    }

    PGconn* c_;
};

// Two transactions racing on one guarantee: `writer` and `other` each begin;
// the one going first runs its statement, the second sends its own, which
// must wait on the first's lock (`waited`, as `observer` sees it). The first
// then ends: the writer commits, the other commits when `otherCommits`. The
// second ends with COMMIT unless its statement was refused (its message is
// kept) or, for the other, unless `otherCommits` is false.
struct Race {
    bool waited = false;
    std::string writerError, otherError;
};
inline Race race(PgSession& observer, const std::string& conninfo, const std::string& writerSql,
                 const std::string& otherSql, bool writerFirst, bool otherCommits = true) {
    PgSession writer(conninfo);
    PgSession other(conninfo);
    Race r;
    const auto collect = [](PgSession& s, std::string& err) {
        try {
            s.collect();
        } catch (const std::runtime_error& e) {
            err = e.what();
        }
    };
    writer.exec("BEGIN");
    other.exec("BEGIN");
    if (writerFirst) {
        writer.exec(writerSql);
        other.sendAsync(otherSql);
        r.waited = observer.seesWaitingOnLock(other);
        writer.exec("COMMIT");
        collect(other, r.otherError);
        other.exec(r.otherError.empty() && otherCommits ? "COMMIT" : "ROLLBACK");
    } else {
        other.exec(otherSql);
        writer.sendAsync(writerSql);
        r.waited = observer.seesWaitingOnLock(writer);
        other.exec(otherCommits ? "COMMIT" : "ROLLBACK");
        collect(writer, r.writerError);
        writer.exec(r.writerError.empty() ? "COMMIT" : "ROLLBACK");
    }
    return r;
}

}  // namespace kvo::test
