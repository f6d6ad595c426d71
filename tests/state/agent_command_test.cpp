// Shell words, the tool's calls in them, what they do and the sentence that says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/model/vasdel_command/agent_command.hpp"

namespace agent_command_test {

namespace {

using namespace state::vasdel_command;
using Words = std::vector<std::string>;

// The tokeniser need not be a full shell: these cases fix the words later steps rely on. Quotes
// are removed and empty quoted words survive, a line break turns into ";", and an unclosed quote
// runs to the end of the text.
TEST(ShellWords, Tokenise) {
  struct Case {
    std::string text;
    Words words;
    // Bodies of here-documents opened outside a substitution, in the order of their openers. A
    // body inside $(cat <<EOF) goes into the surrounding word instead, so x=$(...) becomes x=hello
    // and this list stays empty.
    Words heredocs;
  };
  // "||" comes out as a single "|", while "&&" stays whole. "<<" opens a here-document only at the
  // start of a word, so cat<<EOF is one plain word. With <<A <<B the bodies are read one after the
  // other, "one" up to A and then "two" up to B, and a single ";" stands for the line break before
  // them. An opener in a substitution without its end takes the rest of the text as its body.
  const std::vector<Case> cases = {
      {"a && b; c | d || e", {"a", "&&", "b", ";", "c", "|", "d", "|", "e"}, {}},
      {"cat<<EOF", {"cat<<EOF"}, {}},
      {"cat <<EOF\nhi\nEOF", {"cat", "<<", ";"}, {"hi"}},
      {"x=$(cat <<'EOF'\nhello\nEOF\n)", {"x=hello"}, {}},
      {"x=\"$(cat <<'EOF'\nhello\nEOF\n)\"", {"x=hello"}, {}},
      {"a $(cat <<EOF\nrest\nof it", {"a", "rest\nof it"}, {}},
      {"echo \"a \\\"b\\\" c\"", {"echo", "a \"b\" c"}, {}},
      {"echo 'a\\nb'", {"echo", "a\\nb"}, {}},
      {"x '' \"\"", {"x", "", ""}, {}},
      {"x 'open", {"x", "open"}, {}},
      {"a b\nc", {"a", "b", ";", "c"}, {}},
      {"a\n", {"a", ";"}, {}},
      {"cmd <<A <<B\none\nA\ntwo\nB\nnext", {"cmd", "<<", "<<", ";", "next"}, {"one", "two"}},
      {"echo a\\", {"echo", "a\\"}, {}},
      {"cat <<- 'END'\n  body\n  END", {"cat", "<<", ";"}, {"  body"}},
      {"x <<<word", {"x", "<<<", "word"}, {}},
      {"2>&1 x & y", {"2>&1", "x", "&", "y"}, {}},
      {"a\u00a0b", {"a", "b"}, {}},
      {"c <<\"\"", {"c", "<<"}, {}},  // no delimiter: a plain word, its quotes removed
      // A delimiter is letters and numbers of any script, "-" and "_": punctuation ends it.
      {"x=$(cat <<EOF\u2014\nhello\nEOF\n)", {"x=hello"}, {}},
      {"x=$(cat <<\u00c9T\u00c9\nhi\n\u00c9T\u00c9\n)", {"x=hi"}, {}},
      {"cat <<EOF\u2026\nbody\nEOF", {"cat", "<<", "\u2026", ";"}, {"body"}},
  };
  for (const auto& c : cases) {
    // One call fills both lists, so a here-document body that leaked into the words would show up
    // in the first comparison as well as the second.
    const auto t = tokenize_command(c.text);
    EXPECT_EQ(t.words, c.words) << c.text;
    EXPECT_EQ(t.heredocs, c.heredocs) << c.text;
  }
}

// The delimiter is read from the front of the text and stops at the first character that cannot
// belong to it. An empty word with count 0 means that no delimiter stands there.
TEST(ShellWords, HereDocumentWord) {
  struct Case {
    std::string_view chars, word;
    std::size_t count;
  };
  for (const Case& c : std::initializer_list<Case>{{"EOF\nbody", "EOF", 3},
                                                   {"END-2_x'", "END-2_x", 7},
                                                   {"\u00e91 x", "\u00e91", 2},
                                                   {"$x", "", 0},
                                                   {" x", "", 0},
                                                   {"", "", 0}}) {
    const HeredocWord w = take_heredoc_word(c.chars);
    EXPECT_EQ(w.word, c.word) << c.chars;
    EXPECT_EQ(w.chars, c.count) << c.chars;
  }
}

// Both name readers follow the shell's rule that a name starts with a letter or "_" and goes on
// with letters, digits or "_". A reference has to fill the whole word, so x$HOME is none, and an
// unclosed or empty brace is refused.
TEST(ShellWords, NamesAndReferences) {
  EXPECT_EQ(variable_reference("$HOME"), "HOME");
  EXPECT_EQ(variable_reference("${HOME}"), "HOME");
  for (const char* w : {"$", "${HOME", "$9x", "x$HOME", "${}"}) EXPECT_FALSE(variable_reference(w)) << w;
  EXPECT_EQ(assignment_name("T=$(x)"), "T");
  EXPECT_EQ(assignment_name("_a1="), "_a1");
  for (const char* w : {"9x=1", "=1", "a-b=1", "plain"}) EXPECT_FALSE(assignment_name(w)) << w;
  // A placeholder is a zero-based index between two NUL bytes, so index 1 picks "y". The explicit
  // length 5 keeps the string from ending at the first NUL, and the literal is split because "\01"
  // would be read as one octal escape.
  EXPECT_EQ(restore_heredoc_placeholders(std::string("a\0" "1\0" "b", 5), {"x", "y"}), "ayb");
  // Index 7 has no body in a list of one: the digits stay as text and only the NUL bytes go.
  EXPECT_EQ(restore_heredoc_placeholders(std::string("a\0" "7\0" "b", 5), {"x"}), "a7b");
}

// What echo would print is picked from its words by dropping options at the front and redirections
// at any place. The result is a list of views, so the words have to outlive it.
TEST(ShellWords, EchoedMessageWords) {
  using Views = std::vector<std::string_view>;
  struct Case {
    Words words;
    Views kept;
  };
  // An option counts only before the first text word and only if its letters are echo's own: -nE
  // goes, while -nx and a lone "-" are text. A bare ">" is dropped but the file name after it
  // stays, whereas >out.txt is one word and goes whole. Digits alone do not make a redirection, so
  // 42 and 42abc are kept.
  const Case cases[] = {
      {{"-n", "hello", "world"}, {"hello", "world"}},
      {{"hello", "-n"}, {"hello", "-n"}},
      {{"-nE", "a", "-nE"}, {"a", "-nE"}},
      {{"done", ">", "out.txt"}, {"done", "out.txt"}},
      {{"hi", ">>", "log", "2>&1", "<in", ">out.txt"}, {"hi", "log"}},
      {{"2>&1"}, {}},
      {{"42"}, {"42"}},
      {{"42abc"}, {"42abc"}},
      {{"-"}, {"-"}},
      {{"-x", "a"}, {"-x", "a"}},
      {{"-nx", "a"}, {"-nx", "a"}},
  };
  // The failure message uses front(), which needs at least one word; a new case with an empty list
  // would be undefined behaviour here.
  for (const auto& c : cases) EXPECT_EQ(collect_echo_words(c.words), c.kept) << c.words.front();
}

// Request bodies are pulled out one by one, from either the word after a data flag or the text
// after its "=". An empty body is still a body, so "--data=" gives one empty entry, while
// --data-urlencode is not taken as a data flag.
TEST(ShellWords, CurlRequestBodies) {
  const struct {
    Words words;
    std::vector<std::string_view> bodies;
  } cases[] = {
      {{"curl", "-d", "body", "-X", "POST"}, {"body"}},
      // A flag as the last word sends an empty body.
      {{"curl", "--data"}, {""}},
      {{"curl", "--json={}"}, {"{}"}},
      {{"curl", "--data-urlencode=x"}, {}},
      {{"curl", "--data="}, {""}},
      // The word after a flag is looked at again in its own right.
      {{"-d", "-d", "x"}, {"-d", "x"}},
      {{"curl", "--data-raw", "a", "--data-binary=b"}, {"a", "b"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string_view> got;
    // The cursor is moved on by each call and has to start at 0 for each command. For -d -d x the
    // first call returns the second "-d" but steps over one word only, so the next call reads that
    // "-d" as a flag and returns "x".
    std::size_t at = 0;
    while (const auto body = next_curl_data_payload(c.words, at)) got.push_back(*body);
    EXPECT_EQ(got, c.bodies);
  }
}

// A call is the tool's arguments plus the text on its standard input, if that can be known from
// the command line alone. No value means that the tool does not stand in command position.
TEST(ToolCalls, Parse) {
  struct Case {
    std::string text;
    std::optional<CliCall> call;
  };
  // Assignments and "nice" with its option are stepped over to reach the tool, but sudo is not.
  // Redirections and what follows a pipe stay out of the arguments. Input is worked out without
  // running a thing: echo joins its words with blanks, printf with %s joins its arguments
  // directly, giving "onetwo", and a printf format without arguments has its \n turned into a line
  // break.
  const std::vector<Case> cases = {
      {"A=1 nice -n 5 vasdel issues list", CliCall{{"issues", "list"}, {}}},
      {"sudo vasdel issues list", std::nullopt},
      {"vasdel issues comment X-1 2>&1 | tee log", CliCall{{"issues", "comment", "X-1"}, {}}},
      {"vasdel docs write a.md > out.txt", CliCall{{"docs", "write", "a.md"}, {}}},
      {"cat <<EOF | vasdel issues create Title\nline one\nline two\nEOF", CliCall{{"issues", "create", "Title"}, "line one\nline two"}},
      {"vasdel docs write a.md <<EOF\nbody\nEOF", CliCall{{"docs", "write", "a.md"}, "body"}},
      {"printf '%s\\n' one two | vasdel send tab-1 --stdin", CliCall{{"send", "tab-1", "--stdin"}, "onetwo"}},
      {"printf 'a\\nb' | vasdel send t --stdin", CliCall{{"send", "t", "--stdin"}, "a\nb"}},
      {"echo -n hello world | vasdel send t --stdin", CliCall{{"send", "t", "--stdin"}, "hello world"}},
      {"echo hello 2>/dev/null | vasdel send t --stdin", CliCall{{"send", "t", "--stdin"}, "hello"}},
      {"echo vasdel", std::nullopt},
      {"'vasdel' issues list", CliCall{{"issues", "list"}, {}}},
      {"/opt/bin/vasdel hosts", CliCall{{"hosts"}, {}}},
      {"vasdel send t <<<'hi there'", CliCall{{"send", "t"}, "hi there"}},
      {"git status; vasdel pair", CliCall{{"pair"}, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_cli_call(c.text), c.call) << c.text;
}

// These ranges are for marking the name in the original text, so they are offsets into the raw
// command and not into the tokenised words. The start is included and the end is not.
TEST(ToolCalls, MarkedNames) {
  using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;
  struct Case {
    std::string text;
    Ranges ranges;
  };
  // The rules differ from parsing in two cases: the name after sudo is marked although no call is
  // parsed from it, and a quoted name is parsed but not marked. With a path only the last part is
  // marked, so /opt/bin/vasdel starts at 9, after the nine characters of "/opt/bin/".
  const std::vector<Case> cases = {
      {"vasdel issues list", {{0, 6}}},
      {"sudo vasdel issues list", {{5, 11}}},
      {"x=$(vasdel tab new --from x)", {{4, 10}}},
      {"'vasdel' issues list", {}},
      {"/opt/bin/vasdel x", {{9, 15}}},
      {"echo vasdel && vasdel send a b", {{15, 21}}},
      {"a 2>&1 vasdel", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(find_cli_invocations(c.text), c.ranges) << c.text;
  EXPECT_EQ(flag_value({"tab", "new", "--from=abc"}, "--from"), "abc");
  // A flag as the last word has no value to give, and the result is empty rather than an empty
  // string.
  EXPECT_FALSE(flag_value({"--from"}, "--from"));
}

// Runs the whole chain from command text to sentence, without a last action. "(none)" stands for a
// command that describes no action, so that a table can expect it like any other phrase.
std::string phrase(const std::string& command, const ActionContext& cx = {}) {
  auto action = describe_agent_command(std::nullopt, command);
  if (!action) return "(none)";
  return phrase_text(phrase_action(*action, cx));
}

// With an empty context the names cannot be looked up, so the sentences fall back to "This agent"
// or "an agent". These cases therefore show what can be said from the command text alone.
TEST(AgentActions, Recognised) {
  struct Case {
    std::string command;
    std::string phrase;
  };
  // The first recognised call decides, so "hosts remove" wins over the "hosts add" after it. An
  // issue key is put in capitals, and a first word that is no key, such as "looks", means the
  // linked issue. A folder shaped like an id is worded "another folder" instead of being shown.
  // The tool's name inside a quoted commit message is text, not a call.
  const std::vector<Case> cases = {
      {"vasdel issues list", "Listing the issues"},
      {"vasdel hosts remove h1 && vasdel hosts add", "Forgetting a remote host"},
      {"vasdel issues comment abc-12 looks good", "Commenting on ABC-12"},
      {"vasdel issues comment looks good", "Commenting on its linked issue"},
      {"vasdel issues update ABC-12 --title X", "Updating ABC-12"},
      {"vasdel docs move notes/a.md --in archive", "Moving a.md into archive"},
      {"vasdel docs move notes/a.md --in /", "Moving a.md to the top level"},
      {"vasdel docs move notes/a.md --in 0f3a9c2e-77aa", "Moving a.md into another folder"},
      {"vasdel docs move notes/a.md --in archive/2024/", "Moving a.md into 2024"},
      {"vasdel docs rename a.md", "Renaming a.md"},
      {"vasdel docs read", "(none)"},
      {"vasdel docs read notes/plan.md", "Reading plan.md"},
      {"vasdel docs read 0f3a9c2e", "Reading a document"},
      {"vasdel tab new", "(none)"},
      {"vasdel tab new --from t1 'fix it'", "This agent is opening a terminal"},
      {"vasdel tab new --from t1 --agent 'fix it'", "This agent is starting a new agent"},
      {"vasdel send - hi", "(none)"},
      {"vasdel send t2 hello", "This agent is sending a message to an agent"},
      {"vasdel issues create 'Fix the login page'", "Creating the issue Fix the login page"},
      {"git commit -m 'note: vasdel send x y'", "(none)"},
      {"git commit -m 'vasdel send x y'", "(none)"},
      {"T=$(vasdel tab new --from t1 --agent)\nvasdel send $T 'do the task'", "This agent is starting a new agent"},
      {"curl -X POST http://h/api/spaces/s%201/tabs -d '{\"kind\": \"agent\"}'", "This agent is starting a new agent"},
      {"curl -X POST http://h/api/spaces/s%201/tabs -d '{\"kind\": \"terminal\"}'", "(none)"},
      // The member's name left bare, as a loosely quoted body writes it.
      {"curl http://h/api/spaces/s1/tabs --data '{kind: \"agent\"}'", "This agent is starting a new agent"},
      {"curl http://h/api/spaces/s1/tabs --data '{kind: \"terminal\"}'", "(none)"},
      // Any white space in the body is left out, a no-break space too.
      {"curl http://h/api/spaces/s1/tabs --data '{\"kind\":\u00a0\"agent\"}'", "This agent is starting a new agent"},
      {"make test", "(none)"},
  };
  for (const auto& c : cases) EXPECT_EQ(phrase(c.command), c.phrase) << c.command;
  // From the last action when there is no command.
  EXPECT_EQ(describe_agent_command(std::string("Bash: vasdel issues list"), std::nullopt),
            AgentAction{Fixed{"Listing the issues"}});
  // A last action that names another tool than Bash holds no command to describe.
  EXPECT_FALSE(describe_agent_command(std::string("Read: a.md"), std::nullopt));
}

// The two actions built from a call's pieces: a "docs" call needs a path to act on, and a "tab
// new" call takes its prompt from the operands or, with "--stdin" or a lone "-", from the pipe.
TEST(AgentActions, DocumentAndNewTabFromTheirPieces) {
  // Without a path there is no document action, even when a new name and a text are given.
  EXPECT_EQ(make_document_action(std::nullopt, DocumentOp::Rename, false, false, "new.md", "text"), std::nullopt);
  EXPECT_EQ(make_document_action("notes/a.md", DocumentOp::Move, false, false, "Plans", std::nullopt),
            (Document{DocumentOp::Move, false, false, "Plans", std::nullopt, "notes/a.md"}));
  EXPECT_EQ(make_document_action("Plans", DocumentOp::Create, true, false, std::nullopt, std::nullopt),
            (Document{DocumentOp::Create, true, false, std::nullopt, std::nullopt, "Plans"}));
  struct Case {
    Words flags;
    Words operands;
    bool stdin_on;
    std::optional<std::string> piped;
    NewTab expected;
  };
  // The flags carry names only; the value of --from is passed on its own as "t1". Piped text
  // counts only with stdin on or a lone "-", and then it replaces the operands and loses its final
  // line break. The flag has to match exactly, so --agents does not ask for an agent.
  const std::vector<Case> cases = {
      {{"--from", "--agent"}, {"fix", "it"}, false, "ignored", {true, "fix it", "t1"}},
      {{"--from", "--stdin"}, {"words"}, true, "from the pipe\n", {false, "from the pipe", "t1"}},
      {{"--from"}, {"-"}, false, "piped", {false, "piped", "t1"}},
      {{"--from", "--agents"}, {}, false, std::nullopt, {false, std::nullopt, "t1"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(make_new_tab_action(c.flags, c.operands, c.stdin_on, c.piped, "t1"), c.expected)
        << ::testing::PrintToString(c.flags);
  // The call as an agent writes it gives the same action.
  EXPECT_EQ(classify_cli_args({"tab", "new", "--from", "t1", "--agent", "fix", "it"}, std::nullopt),
            std::optional<AgentAction>(NewTab{true, "fix it", "t1"}));
  // The path check also holds when the action is reached through the argument list.
  EXPECT_EQ(classify_cli_args({"docs", "rename"}, std::nullopt), std::nullopt);
}

// Here the structured actions are compared, which shows values the sentences leave out, such as
// the prompt, the space and the message body.
TEST(AgentActions, NewAgentsAndTheirTexts) {
  auto a = describe_agent_command(std::nullopt, std::string("T=$(vasdel tab new --from t1 --agent)\nvasdel send $T 'do the task'"));
  // Each result is asserted before it is dereferenced, since reading an empty optional is
  // undefined behaviour.
  ASSERT_TRUE(a);
  // Two calls become one action: the message sent to $T is taken as the prompt of the agent whose
  // creation was stored in T.
  EXPECT_EQ(*a, (AgentAction{NewAgent{std::nullopt, "t1", "do the task"}}));
  a = describe_agent_command(std::nullopt, std::string("curl -X POST http://h/api/spaces/s%201/tabs -d '{\"kind\": \"agent\"}'"));
  ASSERT_TRUE(a);
  // The space comes from the address with its percent escapes decoded, so s%201 is read as "s 1".
  EXPECT_EQ(*a, (AgentAction{NewAgent{"s 1", std::nullopt, std::nullopt}}));
  a = describe_agent_command(std::nullopt, std::string("vasdel issues comment ABC-12 <<EOF\nShip it\nEOF"));
  ASSERT_TRUE(a);
  EXPECT_EQ(action_body(*a), (std::pair<std::string, std::string>{"Comment", "Ship it"}));
  // --body has no value of its own here, so the here-document supplies the description.
  a = describe_agent_command(std::nullopt, std::string("vasdel issues update ABC-12 --body <<EOF\nNew text\nEOF"));
  ASSERT_TRUE(a);
  EXPECT_EQ(action_body(*a), (std::pair<std::string, std::string>{"Description", "New text"}));
  a = describe_agent_command(std::nullopt, std::string("echo hi | vasdel send t2 -"));
  ASSERT_TRUE(a);
  EXPECT_EQ(action_body(*a), (std::pair<std::string, std::string>{"Message", "hi"}));
  a = describe_agent_command(std::nullopt, std::string("vasdel send t2 '   '"));
  ASSERT_TRUE(a);
  // A message of blanks only is stored as no message, which is why there is no body to show below.
  EXPECT_EQ(*a, (AgentAction{Send{std::nullopt, "t2"}}));
  EXPECT_FALSE(action_body(*a));
  EXPECT_FALSE(action_body(Fixed{"Listing the issues"}));
}

TEST(AgentActions, Phrases) {
  const ActionContext none;
  ActionContext known;
  // A name in the context is either unset, Known or Pending, and the wording differs for each: a
  // general phrase, the name itself, or a part that marks the place of a name still to come.
  known.agent_name = Known{"Claude"};
  known.target_name = Known{"build"};
  known.target_is_terminal = true;
  EXPECT_EQ(phrase_text(phrase_action(Send{std::nullopt, "t"}, [] {
              ActionContext c;
              c.target_is_terminal = true;
              return c;
            }())),
            "This agent is typing into the terminal a terminal");
  EXPECT_EQ(phrase_text(phrase_action(Send{std::nullopt, "t"}, known)), "Claude is typing into the terminal build");
  // A target that is still a shell variable is worded as a message, although the context says that
  // the target is a terminal.
  EXPECT_EQ(phrase_text(phrase_action(Send{std::nullopt, "$T"}, known)), "Claude is sending a message to build");
  ActionContext pending_space;
  pending_space.space_name = Pending{};
  const auto parts = phrase_action(NewTab{false, std::nullopt, "t"}, pending_space);
  // The size is asserted first because the next line indexes the fourth part.
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<Pending>(parts[3]));
  ActionContext titled;
  titled.issue_title = Known{"Fix the login page"};
  const auto issue = phrase_action(Issue{IssueOp::Update, "ABC-12", std::nullopt, std::nullopt}, titled);
  // The blank after the key belongs to the key's own part, since the parts are joined without a
  // separator.
  EXPECT_EQ(issue, (std::vector<PhrasePart>{Plain{"Updating "}, Emphasised{"ABC-12 "}, Emphasised{"Fix the login page"}}));
  ActionContext pending_doc;
  pending_doc.document_title = Pending{};
  // Only a document named by something like an id waits for its title. A path supplies its own
  // last segment, as the next check shows.
  EXPECT_EQ(phrase_action(Document{DocumentOp::Read, false, false, {}, {}, "0f3a9c2e"}, pending_doc),
            (std::vector<PhrasePart>{Plain{"Reading "}, Pending{}}));
  EXPECT_EQ(phrase_action(Document{DocumentOp::Read, false, false, {}, {}, "notes/plan.md"}, none),
            (std::vector<PhrasePart>{Plain{"Reading "}, Emphasised{"plan.md"}}));
  EXPECT_EQ(last_path_segment("/"), "/");
  EXPECT_EQ(last_path_segment("a/b/"), "b");
  // Eight hexadecimal digits are enough to pass for an id, seven are not. This decides whether a
  // name is shown or replaced by a general word.
  EXPECT_TRUE(looks_like_id("0f3a9c2e"));
  EXPECT_FALSE(looks_like_id("0f3a9c2"));
}

TEST(AgentActions, HostileInputEndsWithWhatItSays) {
  // Deep quoting, many here-document openers without an end, many calls in one segment: each
  // finishes (the fuzz target and the benchmark measure how fast) and reads as what it is.
  const auto repeat = [](std::string_view piece, int times, std::string_view between = "") {
    std::string s;
    // The separator goes before each piece but the first, so three pieces have two separators
    // between them.
    for (int i = 0; i < times; ++i) s += (i > 0 ? std::string(between) : std::string()) + std::string(piece);
    return s;
  };
  struct Case {
    // Labels a failure in place of the input, which runs to 480,000 characters in the largest
    // case.
    const char* what;
    std::string text;
    std::optional<AgentAction> action;
    std::vector<std::pair<std::size_t, std::size_t>> calls;
  };
  // In the third case the first of 20,000 repetitions is the call itself, which leaves 19,999
  // times "vasdel tab new" as its prompt. Just one range is marked, as the later names are
  // arguments.
  const std::vector<Case> cases = {
      {"quotes only", std::string(200'000, '"'), std::nullopt, {}},
      {"substitutions that never end", repeat("$(cat <<X", 20'000) + "\n", std::nullopt, {}},
      // Only the first call stands in command position; the rest are its words, the flag given
      // again and again keeps its value and every other word is the new tab's prompt.
      {"one call after another in one segment", repeat("vasdel tab new --from a ", 20'000),
       NewTab{false, repeat("vasdel tab new", 19'999, " "), "a"}, {{0, 6}}},
      {"here-documents that never end", repeat("a <<E", 20'000) + "\n" + std::string(1000, '\n'), std::nullopt, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe_agent_command(std::nullopt, c.text), c.action) << c.what;
    EXPECT_EQ(find_cli_invocations(c.text), c.calls) << c.what;
  }
}

}  // namespace

}  // namespace agent_command_test
