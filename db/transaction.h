// One transaction on one connection, as a scope: begun by the constructor,
// rolled back on every path that did not commit, a failed commit included,
// so the connection never stays inside a transaction nobody owns.
#pragma once

#include <QString>

#include "db/connection.h"

namespace db {

// On the embedded engine the transaction takes the write lock at its start
// (BEGIN IMMEDIATE): two writers of the file wait for each other within the
// busy time-out instead of one failing when it upgrades its read lock.
// Belongs to the thread of its connection.
class Transaction {
public:
    explicit Transaction(Connection& c);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // The transaction began and neither commit() nor rollback() ended it.
    bool open() const { return open_; }
    // False when it did not begin (error() says why) or the commit failed;
    // a failed commit is rolled back before this returns.
    bool commit();
    void rollback();
    // The engine's message of the failed begin or commit.
    const QString& error() const { return error_; }

private:
    Connection& c_;
    bool open_ = false;
    QString error_;
};

}  // namespace db
