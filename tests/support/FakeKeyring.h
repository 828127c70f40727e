#pragma once

// A desktop keyring whose answers a test sets: it holds a secret, or answers "not found",
// or does not answer at all (locked, a cancelled prompt, no Secret Service).
// Header-only: tests that use it link solvane_core.

#include "lib/core/database/TokenProtector.h"

namespace solvane::test {

struct FakeKeyring : KeyringAccess {
    bool available = true;
    QByteArray secret; // empty: nothing stored
    int reads = 0;
    int writes = 0;

    QCoro::Task<ReadResult> read() override {
        ++reads;
        ReadResult result;
        if (!available) {
            result.status = Status::Unavailable;
            result.error = QStringLiteral("The keyring is locked");
        } else if (secret.isEmpty()) {
            result.status = Status::NotFound;
        } else {
            result.status = Status::Found;
            result.secret = secret;
        }
        co_return result;
    }
    QCoro::Task<bool> write(QByteArray value) override {
        ++writes;
        if (available) {
            secret = value;
        }
        co_return available;
    }
};

} // namespace solvane::test
