#pragma once
// Link spans as the detail pane and the link painter keep them, read back
// into positions and text for checking against the document.
#include <QList>
#include <QString>
#include <QtGlobal>
#include <string>

#include "core/strlist.h"
#include "ui/link_painter.h"
#include "ui/qstr.h"

namespace kvtest {

struct Span {
    int start;
    int end;
    QString text;
};

inline QList<Span> Spans(const kv::StringList& list) {
    QList<Span> out;
    for (const std::string& s : list) {
        Span span;
        std::string text;
        if (!kv::ParseLinkSpan(s, span.start, span.end, text)) qFatal("bad span %s", s.c_str());
        span.text = kv::ToQ(text);
        out.append(span);
    }
    return out;
}

}  // namespace kvtest
