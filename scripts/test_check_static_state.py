"""The static-state checker against small source trees built for each case."""
import io
import os
import shutil
import tempfile
import unittest

import check_static_state


class StaticStateCheck(unittest.TestCase):
    def found(self, text, name="core/a.cpp"):
        return [(what, var) for _line, what, var, _decl in check_static_state.findings(name, text)]

    def test_mutable_state_is_found_wherever_it_hides(self):
        text = '''
namespace kv {
namespace {
int g_count = 0;
const char* g_name = "x";
QColor g_back, g_text;
std::function<void(int)> g_hook;
void (*g_callback)(int) = nullptr;
}  // namespace
inline SearchFn Matcher = &Plain;
class Foo {
public:
    static int instances;
    static inline std::string last = "";
    void Bar() {
        if (true) {
            static std::mutex lock;
        }
        auto f = [] { static int calls; };
    }
};
Foo& Shared() {
    static Foo foo;
    static std::atomic<int> taken{0};
    return foo;
}
int Foo::instances = 0;
}  // namespace kv
'''
        self.assertEqual(self.found(text), [
            ("namespace-scope variable", "g_count"),
            ("namespace-scope variable", "g_name"),
            ("namespace-scope variable", "g_back"),
            ("namespace-scope variable", "g_text"),
            ("namespace-scope variable", "g_hook"),
            ("namespace-scope variable", "g_callback"),
            ("namespace-scope variable", "Matcher"),
            ("static data member", "instances"),
            ("static data member", "last"),
            ("function-local static", "lock"),
            ("function-local static", "calls"),
            ("function-local static", "foo"),
            ("function-local static", "taken"),
            ("namespace-scope variable", "instances"),
        ])

    def test_constants_declarations_and_per_thread_state_pass(self):
        text = r'''
#include <string>
#define KV_TABLE(x) static int x = 0;
namespace kv {
constexpr int kLimit = 5;
const std::string kName = "a;b{";
const char* const kText = "x";
static const int kTable[] = {1, 2, 3};
inline constexpr std::uint16_t kSet = Set({1, 2});
const std::map<int, int> kMap = {{1, 2}, {3, 4}};
thread_local std::string t_buffer;
extern "C" { void CFunction(int); }
int Function(int a, std::function<void()> f);
class Forward;
enum class Kind : int { A = 1, B };
struct Pair { int a = 0; static constexpr int kSize = 2; static void Make(); };
using Fn = std::function<void()>;
template <typename T> T Twice(T v) { return v + v; }
Foo::Foo() : a_(1), b_{2} { static const QString kCaption = "c"; }
void f() {
    // static int commented;
    /* static int alsoCommented; */
    const char* s = "static int inString;";
    auto r = R"(static int inRaw;)";
    static constexpr int kLocal = 1;
    thread_local int perThread = 0;
    for (int i = 0; i < 3; ++i) { int local = i; }
    static_assert(sizeof(int) == 4);
    int n = static_cast<int>(1'000);
}
}
'''
        self.assertEqual(self.found(text), [])

    def test_lists_decide_and_stale_entries_are_noted(self):
        root = tempfile.mkdtemp()
        self.addCleanup(lambda: shutil.rmtree(root))
        os.makedirs(os.path.join(root, "core"))
        with open(os.path.join(root, "core", "a.cpp"), "w") as f:
            f.write("int g_new = 0;\nint g_old = 0;\n")
        saved = dict(check_static_state.ALLOWED), set(check_static_state.STILL_TO_GO)
        try:
            check_static_state.ALLOWED.clear()
            check_static_state.ALLOWED[("core/a.cpp", "g_gone")] = "reason"
            check_static_state.STILL_TO_GO.clear()
            check_static_state.STILL_TO_GO.add(("core/a.cpp", "g_old"))
            out = io.StringIO()
            self.assertEqual(check_static_state.check_tree(root, out), 1)
            text = out.getvalue()
            self.assertIn("core/a.cpp:1: namespace-scope variable 'g_new'", text)
            self.assertNotIn("'g_old':", text)
            self.assertIn("'g_gone' (allowed) is gone", text)
        finally:
            check_static_state.ALLOWED.clear()
            check_static_state.ALLOWED.update(saved[0])
            check_static_state.STILL_TO_GO.clear()
            check_static_state.STILL_TO_GO.update(saved[1])


if __name__ == "__main__":
    unittest.main()
