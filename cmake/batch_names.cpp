// Fails when two units compiled in one batch (cmake/VasdelTargets.cmake) each define a file-local
// name of the same spelling: a function, variable, type or alias in an anonymous namespace, a
// `static` one at namespace scope, or a namespace-scope constant. Two such names of the same
// scope and signature stop the batch's compile, but a function with other parameters becomes an
// overload the other unit may call instead of its own, and a name in an inner namespace hides
// the other unit's outer one: both compile without a word.
//
//   vasdel_batch_names <stamp> <batch.cpp>...
//
// A batch names its units as `#include "<path>"` lines, relative to the batch. When no batch holds
// such a pair, nothing is printed and the stamp is written.
//
//   vasdel_batch_names --names <unit.cpp>...
//
// prints, for each unit, one line the build's configure step reads to put units in batches where
// they clash with no neighbour: "<unit>|<used>+<used>...|<name>,<name>...", where <used> are the
// namespaces its using-directives at namespace scope bring in (they change what the names of every
// unit after it mean; literal suffixes aside) and an alias is "<name>@<what it names, as a
// digest>" (two aliases naming the same type are one alias declared twice).
//
// A test unit's own namespace is one named after its file (`namespace sidebar_rows_test {` in
// sidebar_rows_test.cpp) that it opens at the top and that no other unit of the batch (or of the
// units listed) so much as names: no other unit's code is inside it or names what it holds, so
// its names clash with none and a using-directive inside it changes no other unit's names. Such a
// directive still makes the unit find, for a name it writes, a neighbour's file-local name of that
// spelling beside the namespace's own: the listing adds "|<seen>+<seen>...|<name>,<name>...", the
// namespaces it brings in there and the file-local names of the other units listed that it
// writes, and the build keeps it out of a batch whose units define one of those.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum class Kind { Word, Text, Punct };

struct Token {
  Kind kind;
  std::string text;
};

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The source as words, literals and punctuation, without comments and preprocessor lines.
std::vector<Token> tokens_of(const std::string& s) {
  std::vector<Token> out;
  std::size_t i = 0;
  const std::size_t n = s.size();
  bool line_start = true;
  while (i < n) {
    const char c = s[i];
    if (c == '\n') {
      line_start = true;
      ++i;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '#' && line_start) {
      while (i < n && s[i] != '\n') {
        if (s[i] == '\\' && i + 1 < n && s[i + 1] == '\n') ++i;
        ++i;
      }
      continue;
    }
    line_start = false;
    if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      while (i < n && s[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      const std::size_t end = s.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
      continue;
    }
    if (word_char(c)) {
      const std::size_t start = i;
      const bool number = std::isdigit(static_cast<unsigned char>(c));
      // A digit separator (1'000) belongs to the number.
      while (i < n && (word_char(s[i]) || (number && s[i] == '\'' && i + 1 < n && word_char(s[i + 1]))))
        ++i;
      std::string word = s.substr(start, i - start);
      // Raw strings: R"tag( ... )tag", with any encoding prefix.
      if (i < n && s[i] == '"' && !word.empty() && word.back() == 'R' &&
          (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR")) {
        const std::size_t open = s.find('(', i);
        if (open == std::string::npos) return out;
        const std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
        const std::size_t end = s.find(close, open);
        i = end == std::string::npos ? n : end + close.size();
        out.push_back({Kind::Text, ""});
        continue;
      }
      out.push_back({Kind::Word, std::move(word)});
      continue;
    }
    if (c == '"' || c == '\'') {
      ++i;
      while (i < n && s[i] != c) {
        if (s[i] == '\\') ++i;
        ++i;
      }
      ++i;
      out.push_back({Kind::Text, ""});
      continue;
    }
    if (c == ':' && i + 1 < n && s[i + 1] == ':') {
      out.push_back({Kind::Punct, "::"});
      i += 2;
      continue;
    }
    out.push_back({Kind::Punct, std::string(1, c)});
    ++i;
  }
  return out;
}

bool is(const Token& t, std::string_view text) { return t.kind != Kind::Text && t.text == text; }

bool macro_name(const Token& t) {
  if (t.kind != Kind::Word || t.text.size() < 2) return false;
  for (char c : t.text)
    if (!(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_'))
      return false;
  return true;
}

const std::set<std::string_view> kKeywords = {
    "alignas", "alignof", "auto", "bool", "char", "const", "constexpr", "consteval", "constinit",
    "decltype", "double", "explicit", "extern", "float", "friend", "inline", "int", "long",
    "mutable", "noexcept", "operator", "register", "requires", "short", "signed", "sizeof",
    "static", "template", "thread_local", "typename", "unsigned", "void", "volatile", "__attribute__"};

// Groups a declaration's head skips over: a type's own parentheses, not a declarator's.
const std::set<std::string_view> kTypeCalls = {"decltype", "alignas", "noexcept", "__attribute__",
                                               "requires", "sizeof", "alignof"};

struct Declared {
  std::string name;
  std::string what;  // "function", "variable", "type", "alias"
  // What an alias names: two aliases naming the same type are one alias declared twice.
  std::string aliased = {};
};

// One statement at namespace scope, braced parts replaced by "{}". Names it declares file-local.
void declared_in(const std::vector<Token>& st, bool anonymous, std::vector<Declared>& out) {
  std::size_t i = 0;
  const std::size_t n = st.size();
  auto skip_group = [&](std::size_t at, std::string_view open, std::string_view close) {
    int depth = 0;
    for (; at < n; ++at) {
      if (is(st[at], open)) ++depth;
      if (is(st[at], close) && --depth == 0) return at + 1;
    }
    return n;
  };
  bool local = anonymous;
  bool is_extern = false;
  bool is_const = false;
  // Leading templates, attributes and specifiers.
  while (i < n) {
    if (is(st[i], "template") && i + 1 < n && is(st[i + 1], "<")) {
      i = skip_group(i + 1, "<", ">");
    } else if (is(st[i], "[") && i + 1 < n && is(st[i + 1], "[")) {
      i = skip_group(i, "[", "]");
    } else if (is(st[i], "static")) {
      local = true;
      ++i;
    } else if (is(st[i], "extern")) {
      is_extern = true;
      ++i;
    } else if (is(st[i], "constexpr") || is(st[i], "constinit")) {
      is_const = true;
      ++i;
    } else if (is(st[i], "inline") || is(st[i], "thread_local")) {
      ++i;
    } else {
      break;
    }
  }
  if (i >= n || is_extern) return;
  const Token& first = st[i];
  if (first.kind != Kind::Word) return;
  if (first.text == "using") {
    // A using-directive, save one for literal suffixes (which no unit's names can clash with).
    if (i + 1 < n && is(st[i + 1], "namespace")) {
      std::string used;
      for (std::size_t j = i + 2; j < n; ++j) used += st[j].text;
      if (!used.ends_with("_literals")) out.push_back({used, "using-directive"});
      return;
    }
    if (i + 2 < n && st[i + 1].kind == Kind::Word && is(st[i + 2], "=") && local) {
      std::string aliased;
      for (std::size_t j = i + 3; j < n; ++j) aliased += st[j].text + " ";
      out.push_back({st[i + 1].text, "alias", aliased});
      return;
    }
    // A using-declaration (`using blocks_test::Fixture;`) brings its name in for every unit after
    // it. Two of the same name pass (the compiler refuses two that bring in different things, and
    // one entity is spelled with different qualifiers); beside any other name it clashes.
    if (i + 2 < n && !is(st[i + 1], "=") && st[n - 1].kind == Kind::Word && is(st[n - 2], "::")) {
      out.push_back({st[n - 1].text, "alias", "using-declaration"});
    }
    return;
  }
  // A namespace alias (`namespace pr = views::pages::pull_request;`), likewise.
  if (first.text == "namespace" && i + 2 < n && st[i + 1].kind == Kind::Word && is(st[i + 2], "=")) {
    std::string aliased = "namespace ";
    for (std::size_t j = i + 3; j < n; ++j) aliased += st[j].text;
    out.push_back({st[i + 1].text, "alias", aliased});
    return;
  }
  if (first.text == "namespace" || first.text == "static_assert" || first.text == "friend" ||
      first.text == "asm")
    return;
  if (macro_name(first) && i + 1 < n && is(st[i + 1], "(")) return;
  if (first.text == "typedef") {
    if (!local) return;
    for (std::size_t j = n; j-- > i;)
      if (st[j].kind == Kind::Word) {
        out.push_back({st[j].text, "alias"});
        return;
      }
    return;
  }
  if (first.text == "class" || first.text == "struct" || first.text == "union" ||
      first.text == "enum" || first.text == "concept") {
    std::size_t j = i + 1;
    if (first.text == "enum" && j < n && (is(st[j], "class") || is(st[j], "struct"))) ++j;
    while (j < n && is(st[j], "[")) j = skip_group(j, "[", "]");
    // A named class, or a variable of an unnamed one: `struct { ... } kTable[] = ...`.
    if (j < n && st[j].kind == Kind::Word && !kKeywords.count(st[j].text)) {
      if (local) out.push_back({st[j].text, "type"});
      return;
    }
    if (j >= n || !is(st[j], "{}")) return;
    i = j + 1;
    is_const = is_const || anonymous;
  }
  // The declarator's name: the word before the first `(`, `=`, `[`, `{}`, `,` or the end outside
  // template arguments. Its own `const` (not that of what a pointer points at) also makes a
  // variable file-local.
  int angle = 0;
  std::size_t j = i;
  for (; j < n; ++j) {
    const Token& t = st[j];
    if (is(t, "operator")) return;
    if (is(t, "<") && j > i && (st[j - 1].kind == Kind::Word || is(st[j - 1], ">"))) {
      ++angle;
      continue;
    }
    if (is(t, ">") && angle > 0) {
      --angle;
      continue;
    }
    if (angle > 0) continue;
    if (is(t, "(") && j > i && st[j - 1].kind == Kind::Word && kTypeCalls.count(st[j - 1].text)) {
      j = skip_group(j, "(", ")") - 1;
      continue;
    }
    if (is(t, "(") || is(t, "=") || is(t, "[") || is(t, "{}") || is(t, ",") || is(t, ":")) break;
  }
  if (j == i) return;
  const Token& name = st[j - 1];
  if (name.kind != Kind::Word || kKeywords.count(name.text) || macro_name(name)) return;
  if (j >= 2 && (is(st[j - 2], "::") || is(st[j - 2], "~"))) return;
  const bool function = j < n && is(st[j], "(");
  if (!function) {
    bool pointer = false;
    for (std::size_t k = i; k + 1 < j; ++k) {
      if (is(st[k], "*")) pointer = true;
      if (is(st[k], "const") && (!pointer || k + 2 == j)) is_const = true;
    }
  }
  if (local || (!function && is_const)) out.push_back({name.text, function ? "function" : "variable"});
}

// Whether the unit opens the namespace <name> at its top (`namespace <name> {` or
// `namespace <name>::inner {` outside any braces).
bool opens_at_top(const std::vector<Token>& tokens, const std::string& name) {
  int depth = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (is(tokens[i], "{")) ++depth;
    if (is(tokens[i], "}")) --depth;
    if (depth == 0 && is(tokens[i], "namespace") && i + 2 < tokens.size() && is(tokens[i + 1], name) &&
        (is(tokens[i + 2], "{") || is(tokens[i + 2], "::")))
      return true;
  }
  return false;
}

bool names_word(const std::vector<Token>& tokens, const std::string& word) {
  for (const Token& t : tokens)
    if (t.kind == Kind::Word && t.text == word) return true;
  return false;
}

// "sidebar_rows_test" for ".../sidebar_rows_test.cpp".
std::string stem_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The own namespace (see the top of this file) of each of <units> (their tokens, in the order of
// <paths>), or "" for a unit that has none.
std::vector<std::string> own_namespaces(const std::vector<std::string>& paths,
                                        const std::vector<std::vector<Token>>& units) {
  std::vector<std::string> out(units.size());
  for (std::size_t u = 0; u < units.size(); ++u) {
    const std::string stem = stem_of(paths[u]);
    // Only a test's: a source's namespace named after it is more likely a header's too, whose
    // types would bring its names to a neighbour's calls by their arguments.
    if (!stem.ends_with("_test") || !opens_at_top(units[u], stem)) continue;
    bool named_elsewhere = false;
    for (std::size_t v = 0; v < units.size() && !named_elsewhere; ++v)
      named_elsewhere = v != u && names_word(units[v], stem);
    if (!named_elsewhere) out[u] = stem;
  }
  return out;
}

// The file-local names a unit defines; inside its own namespace <own> (none when empty) only its
// using-directives, as "seen-directive".
std::vector<Declared> file_local_names(const std::vector<Token>& tokens, const std::string& own = {}) {
  std::vector<Declared> out;
  // Per open namespace: whether it, or one around it, is anonymous, and whether it is the unit's
  // own or inside it.
  struct Scope {
    bool anonymous;
    bool own;
  };
  std::vector<Scope> scopes{{false, false}};
  std::vector<Declared> hidden;
  auto declared = [&](const std::vector<Token>& statement) {
    if (!scopes.back().own) {
      declared_in(statement, scopes.back().anonymous, out);
      return;
    }
    hidden.clear();
    declared_in(statement, scopes.back().anonymous, hidden);
    for (Declared& d : hidden)
      if (d.what == "using-directive") out.push_back({std::move(d.name), "seen-directive"});
  };
  std::vector<Token> st;
  const std::size_t n = tokens.size();
  auto skip_braces = [&](std::size_t at) {
    int depth = 0;
    for (; at < n; ++at) {
      if (is(tokens[at], "{")) ++depth;
      if (is(tokens[at], "}") && --depth == 0) return at;
    }
    return n;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const Token& t = tokens[i];
    if (is(t, ";")) {
      declared(st);
      st.clear();
      continue;
    }
    if (is(t, "}")) {
      if (scopes.size() > 1) scopes.pop_back();
      st.clear();
      continue;
    }
    if (!is(t, "{")) {
      st.push_back(t);
      continue;
    }
    std::size_t k = 0;
    while (k < st.size() && is(st[k], "inline")) ++k;
    if (k < st.size() && is(st[k], "namespace")) {
      bool named = false;
      for (std::size_t m = k + 1; m < st.size(); ++m)
        if (st[m].kind == Kind::Word) named = true;
      const bool own_opened = !own.empty() && scopes.size() == 1 && k + 1 < st.size() && is(st[k + 1], own);
      scopes.push_back({scopes.back().anonymous || !named, scopes.back().own || own_opened});
      st.clear();
      continue;
    }
    if (st.size() == 2 && is(st[0], "extern") && st[1].kind == Kind::Text) {
      scopes.push_back(scopes.back());
      st.clear();
      continue;
    }
    // A function's body ends its statement; any other braces (a class, an initializer, a lambda)
    // are part of one that goes on to its `;`. Inside a constructor's initializer list, braces
    // after a member's name initialise it.
    bool parens = false;
    bool assigned = false;
    bool class_key = false;
    bool init_list = false;
    int depth = 0;
    for (std::size_t m = 0; m < st.size(); ++m) {
      const Token& s = st[m];
      if (is(s, "(")) {
        if (depth == 0 && !class_key) parens = true;
        ++depth;
      } else if (is(s, ")")) {
        --depth;
      } else if (depth == 0 && is(s, "=")) {
        assigned = true;
      } else if (depth == 0 && !parens &&
                 (is(s, "class") || is(s, "struct") || is(s, "union") || is(s, "enum"))) {
        class_key = true;
      } else if (depth == 0 && parens && is(s, ":")) {
        init_list = true;
      }
    }
    const bool member_init = init_list && !st.empty() &&
                             (st.back().kind == Kind::Word || is(st.back(), ">"));
    // Braces inside an open parenthesis (a default argument `= {}`, a braced argument) belong to
    // the statement, not a body.
    const bool body = parens && depth == 0 && !assigned && !class_key && !member_init;
    const std::size_t end = skip_braces(i);
    if (body) {
      st.push_back({Kind::Punct, "{}"});
      declared(st);
      st.clear();
    } else {
      st.push_back({Kind::Punct, "{}"});
    }
    i = end;
  }
  return out;
}

bool read(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// "a/b/../../c" as "c", so messages name units as the checkout does.
std::string tidy(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream s(path);
  std::string part;
  const bool absolute = !path.empty() && path[0] == '/';
  while (std::getline(s, part, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t k = 0; k < parts.size(); ++k) out += (k ? "/" : "") + parts[k];
  return out;
}

}  // namespace

// The units at <paths>, as tokens, in <units>; false (with a message) when one cannot be read.
bool read_units(const std::vector<std::string>& paths, std::vector<std::vector<Token>>& units,
                const std::string& batch = {}) {
  for (const std::string& path : paths) {
    std::string source;
    if (!read(path, source)) {
      if (batch.empty()) std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
      else std::fprintf(stderr, "%s: its unit %s cannot be read\n", batch.c_str(), path.c_str());
      return false;
    }
    units.push_back(tokens_of(source));
  }
  return true;
}

std::string joined(const std::set<std::string>& items, const char* between) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : between) + item;
  return out;
}

// The spellings of <names> that the unit of <tokens> writes where they are looked up from its own
// scope: not as a member (`row.width`, `row->width`) nor after a namespace or class
// (`ui::width`), which find no file-local name of another unit; `::width` does.
std::set<std::string> written_of(const std::vector<Token>& tokens, const std::set<std::string>& names) {
  std::set<std::string> out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind != Kind::Word || !names.count(t.text)) continue;
    if (i >= 1 && is(tokens[i - 1], ".")) continue;
    if (i >= 2 && is(tokens[i - 1], ">") && is(tokens[i - 2], "-")) continue;
    if (i >= 2 && is(tokens[i - 1], "::") && (tokens[i - 2].kind == Kind::Word || is(tokens[i - 2], ">")))
      continue;
    out.insert(t.text);
  }
  return out;
}

// What the configure step reads of each unit (see the top of this file).
int print_names(int argc, char** argv) {
  const std::vector<std::string> paths(argv + 2, argv + argc);
  std::vector<std::vector<Token>> units;
  if (!read_units(paths, units)) return 2;
  const std::vector<std::string> owns = own_namespaces(paths, units);
  struct Listed {
    std::set<std::string> uses, names, seen, spellings;
  };
  std::vector<Listed> listed(units.size());
  for (std::size_t u = 0; u < units.size(); ++u) {
    for (const Declared& d : file_local_names(units[u], owns[u])) {
      if (d.what == "using-directive") {
        listed[u].uses.insert(d.name);
      } else if (d.what == "seen-directive") {
        listed[u].seen.insert(d.name);
      } else if (d.what == "alias") {
        listed[u].names.insert(d.name + "@" + std::to_string(std::hash<std::string>{}(d.aliased)));
        listed[u].spellings.insert(d.name);
      } else {
        listed[u].names.insert(d.name);
        listed[u].spellings.insert(d.name);
      }
    }
  }
  for (std::size_t u = 0; u < units.size(); ++u) {
    // A unit bringing in a namespace inside its own would find, for a name it writes, the
    // file-local one of a neighbour beside that namespace's.
    std::set<std::string> watched;
    if (!listed[u].seen.empty()) {
      std::set<std::string> others;
      for (std::size_t v = 0; v < units.size(); ++v)
        if (v != u) others.insert(listed[v].spellings.begin(), listed[v].spellings.end());
      watched = written_of(units[u], others);
    }
    std::printf("%s|%s|%s|%s|%s\n", paths[u].c_str(), joined(listed[u].uses, "+").c_str(),
                joined(listed[u].names, ",").c_str(), joined(listed[u].seen, "+").c_str(),
                joined(watched, ",").c_str());
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "--names") return print_names(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: vasdel_batch_names <stamp> <batch.cpp>...\n");
    return 2;
  }
  // Units are named from the folder the check runs in (the checkout) where they lie inside it.
  std::string here(4096, '\0');
  if (getcwd(here.data(), here.size())) here = here.c_str() + std::string("/");
  else here.clear();
  auto shown = [&](const std::string& path) {
    return !here.empty() && path.starts_with(here) ? path.substr(here.size()) : path;
  };
  int clashes = 0;
  for (int a = 2; a < argc; ++a) {
    const std::string batch = argv[a];
    std::string text;
    if (!read(batch, text)) {
      std::fprintf(stderr, "%s: cannot be read\n", batch.c_str());
      return 2;
    }
    std::vector<std::string> paths;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      const std::size_t open = line.find("#include \"");
      if (open == std::string::npos) continue;
      const std::size_t start = open + 10;
      const std::size_t close = line.find('"', start);
      paths.push_back(tidy(folder_of(batch) + "/" + line.substr(start, close - start)));
    }
    std::vector<std::vector<Token>> units;
    if (!read_units(paths, units, batch)) return 2;
    const std::vector<std::string> owns = own_namespaces(paths, units);
    // name -> the first unit of the batch defining it, and what it is there
    std::map<std::string, std::pair<std::string, Declared>> seen;
    // Per unit: a namespace it brings in inside its own namespace, and a file-local name of it
    // outside its own namespace.
    std::vector<std::string> brought(units.size());
    std::vector<std::set<std::string>> named(units.size());
    for (std::size_t u = 0; u < units.size(); ++u) {
      const std::string& unit = paths[u];
      std::set<std::string> own;
      for (const Declared& d : file_local_names(units[u], owns[u])) {
        if (d.what == "seen-directive") {
          brought[u] = d.name;
          continue;
        }
        if (d.what == "using-directive" || !own.insert(d.name).second) continue;
        named[u].insert(d.name);
        auto [at, fresh] = seen.try_emplace(d.name, unit, d);
        const Declared& first = at->second.second;
        if (fresh || (d.what == "alias" && first.what == "alias" && d.aliased == first.aliased))
          continue;
        std::printf("%s: file-local %s `%s` has the name of a file-local %s of %s, compiled in the "
                    "same batch; rename one or list one in VASDEL_UNITY_APART\n",
                    shown(unit).c_str(), d.what.c_str(), d.name.c_str(), first.what.c_str(),
                    shown(at->second.first).c_str());
        ++clashes;
      }
    }
    for (std::size_t u = 0; u < units.size(); ++u)
      for (std::size_t v = 0; v < units.size(); ++v) {
        if (u == v || brought[u].empty()) continue;
        const std::set<std::string> written = written_of(units[u], named[v]);
        if (written.empty()) continue;
        std::printf("%s: brings in `%s` inside its own namespace and writes `%s`, which would find the "
                    "file-local `%s` of %s, compiled in the same batch, beside that namespace's\n",
                    shown(paths[u]).c_str(), brought[u].c_str(), written.begin()->c_str(),
                    written.begin()->c_str(), shown(paths[v]).c_str());
        ++clashes;
      }
  }
  if (clashes) return 1;
  std::ofstream stamp(argv[1]);
  stamp << "ok\n";
  return 0;
}
