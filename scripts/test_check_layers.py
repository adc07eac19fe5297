"""The layer checker against small source trees built for each case."""
import contextlib
import io
import os
import tempfile
import unittest

import check_layers


class LayerCheck(unittest.TestCase):
    def tree(self, files):
        root = tempfile.mkdtemp()
        self.addCleanup(lambda: __import__("shutil").rmtree(root))
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        return root

    def faults(self, files):
        return check_layers.check_tree(self.tree(files))

    def test_downward_and_sideways_includes_pass(self):
        self.assertEqual(self.faults({
            "core/a.h": '#include <string>\n#include "kv_strings.h"\n',
            "core/a.cpp": '#include "core/a.h"\n#include "b.h"\n',
            "core/b.h": "",
            "exchange/e.cpp": '#include "core/a.h"\n',
            "platform/p.cpp": '#include "core/a.h"\n#include <QString>\n',
            "ui/u.cpp": '#include "platform/p.h"\n#include "core/a.h"\n',
            "dialogs/d.cpp": '#include "exchange/e.h"\n#include "ui/u.h"\n',
            "comm/c.cpp": '#include "dialogs/d.h"\n',
            "app/m.cpp": '#include "comm/c.h"\n#include "exchange/e.h"\n',
            "testdata/g.h": '#include "core/a.h"\n',
            "bench/b.cpp": '#include "app/m.h"\n#include "testdata/g.h"\n#include "bench/p.h"\n#include "support/temp_dir.h"\n',
            "tests/core/t.cpp": '#include "core/a.h"\n#include "support/s.h"\n#include "testdata/g.h"\n',
            "tests/ui/t.cpp": '#include "ui/u.h"\n#include "platform/p.h"\n',
            "tests/app/t.cpp": '#include "app/m.h"\n#include "main_fixture.h"\n',
            "tests/app/main_fixture.h": '#include "dialogs/d.h"\n',
            "tests/support/s.h": '#include "ui/u.h"\n',
        }), [])

    def test_upward_includes_fail(self):
        cases = [
            ("core/a.cpp", '#include "exchange/e.h"\n'),
            ("core/a.cpp", '#include "ui/u.h"\n'),
            ("exchange/e.cpp", '#include "platform/p.h"\n'),
            ("platform/p.cpp", '#include "ui/qstr.h"\n'),
            ("platform/p.cpp", '#include "exchange/e.h"\n'),
            ("ui/u.cpp", '#  include "dialogs/d.h"\n'),
            ("ui/u.cpp", '#include <app/m.h>\n'),
            ("dialogs/d.cpp", '#include "comm/c.h"\n'),
            ("comm/c.cpp", '#include "app/m.h"\n'),
            ("platform/sub/p.cpp", '#include "../../ui/u.h"\n'),
            ("testdata/g.h", '#include "ui/u.h"\n'),
            ("tests/core/t.cpp", '#include "bench/datagen.h"\n'),
            ("tests/core/t.cpp", '#include "ui/u.h"\n'),
            ("tests/support/s.h", '#include "bench/p.h"\n'),
            ("core/a.cpp", '#include <QtCore/QString>\n'),
            ("exchange/e.cpp", '#include <QByteArray>\n'),
        ]
        for rel, text in cases:
            with self.subTest(rel=rel, include=text.strip()):
                faults = self.faults({rel: text})
                self.assertEqual(len(faults), 1, faults)
                self.assertTrue(faults[0].startswith(rel + ":1:"), faults[0])

    def test_exit_status_reports_a_fault(self):
        bad = self.tree({"platform/p.cpp": '#include "core/a.h"\n#include "ui/qstr.h"\n'})
        good = self.tree({"platform/p.cpp": '#include "core/a.h"\n'})
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            self.assertEqual(check_layers.main(["check_layers.py", bad]), 1)
            self.assertEqual(check_layers.main(["check_layers.py", good]), 0)
        self.assertEqual(out.getvalue(), "platform/p.cpp:2: platform may not include ui/qstr.h\n")


if __name__ == "__main__":
    unittest.main()
