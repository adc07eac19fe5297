#pragma once
// The window side of an export: a format's options asked in a modal window
// over the window that runs the export.
#include <string>
#include <vector>

#include "exchange/export_framework.h"

class QWidget;

namespace kv {

class TExportOwnerWindow : public TExportOwner {
public:
    explicit TExportOwnerWindow(QWidget* owner) : owner_(owner) {}
    // One group of check boxes or radio buttons per section, OK and Cancel.
    bool EditOptions(const std::string& caption, std::vector<TOptionSection>& sections) override;

private:
    QWidget* owner_;
};

}  // namespace kv
