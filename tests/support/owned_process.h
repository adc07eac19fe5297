#pragma once
// A started program that a failed check leaves running is stopped with the
// test's object.
#include <QProcess>

namespace kvtest {

class OwnedProcess : public QProcess {
public:
    ~OwnedProcess() override {
        if (state() != QProcess::NotRunning) {
            kill();
            waitForFinished(5000);
        }
    }
};

}  // namespace kvtest
