#pragma once
// The program's main block.
#include <QApplication>
#include <memory>

namespace kv {

class IMainData;

// Catches what no handler caught: closes the progress window, logs the
// ERROR line and shows the message; the loop goes on.
class TZtApplication : public QApplication {
public:
    TZtApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

void AppException(const std::exception& e, void* raisedAt);

// main(): the command line, the single instance, the splash, the main window.
// The records of the run end in keptUntilExit, for main() to leave to the
// system with the process instead of freeing them one by one.
int RunProgram(int argc, char** argv, std::unique_ptr<IMainData>& keptUntilExit);

}  // namespace kv
