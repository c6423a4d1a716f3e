#pragma once
// The record store of the author's decisions in a data folder of a test's
// own for a scope: what the test makes of the store (a full disk, a store
// left for one in memory, counts of its projects) touches no other test's.

#include "shell/trustrecords.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vellumo::testing {

class StoreFolder {
public:
    explicit StoreFolder(const QString& dataFolder) : m_former(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataFolder));
    }
    ~StoreFolder() {
        shell::TrustRecords::close();
        qputenv("XDG_DATA_HOME", m_former);
    }
    StoreFolder(const StoreFolder&) = delete;
    StoreFolder& operator=(const StoreFolder&) = delete;

private:
    QByteArray m_former;
};

} // namespace vellumo::testing
