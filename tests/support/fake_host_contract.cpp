/*
 * Checks requests against a table of routes, each with a body written in a small text notation.
 * The table is built on first use: every row's body is parsed into a tree of shapes kept at the
 * same index as its route, and a row that does not parse ends the program. For a request, the best
 * matching route is found by method and path, then the body is held against that route's shape,
 * and the answer is either nothing or a sentence saying what is wrong. Both the table and the
 * shapes stay unchanged after that, so pointers and spans into them remain valid.
 */
#include "support/fake_host_contract.hpp"

#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "core/text.hpp"
#include "json/json.hpp"

namespace test_support {

namespace {

// Shapes shared by several rows.
const std::string kWorktreeSource =
    "{kind: 'local', branch: text} | {kind: 'remote', remote: text, branch: text} | "
    "{kind: 'new', branch: text, base: text}";
const std::string kIssueStatus = "'backlog' | 'todo' | 'in_progress' | 'in_review' | 'done' | 'canceled'";
const std::string kIssuePriority = "'none' | 'urgent' | 'high' | 'medium' | 'low'";
// Used as the element of an array, so every link in one request may take a different one of these
// forms. The quoted "kind" words also steer the refusal message towards the form the sender meant.
const std::string kIssueLink =
    "{kind: 'document' | 'group' | 'space' | 'conversation', id: text} | {kind: 'branch', spaceId: text, name: text} | "
    "{kind: 'pr', spaceId: text, number: uint, url: text} | {kind: 'url', url: text, title?: text}";
const std::string kSplitSide = "'right' | 'down'";
// The rows below add their own endings to this prefix. A placeholder such as {number} takes any
// text that is not empty; its name is not checked as a type.
const std::string kPr = "/api/spaces/{space}/pull-requests/{number}";
// The words after the colon limit the placeholder: "/api/hosts/h1/icon" matches a row built from
// this, while "/api/tabs/t1/icon" does not.
const std::string kIconOwner = "/api/{kind:spaces|groups|workspaces|hosts}/{id}";

// Builds the rows as plain text; nothing is checked until compiled() parses them. The shared
// strings above must already be initialised when this runs, which is why it is called from a
// function-local static and not from a global one.
std::vector<ContractRoute> make_routes() {
  const std::string pr = kPr;
  // A row is method, path pattern and body notation. "-" means no body, "raw" a content type whose
  // bytes are not looked into, and anything else JSON. Row order matters only when two patterns of
  // one method match a path with equally many fixed segments: the earlier row then wins.
  std::vector<ContractRoute> t = {
      // Preferences: one member per change.
      {"GET", "/api/preferences", "-"},
      {"PATCH", "/api/preferences",
       "{tabNaming: text} | {storageDir: text | null} | {agentLimit: uint | null} | "
       "{agentLauncher: 'direct' | 'seats'} | {agentMemory: bool} | {agentRtk: {*: bool}} | "
       "{agentCaveman: text | null} | {agentVasdelFirst: bool} | {agentStopJobs: bool} | {agentDefault: text | null}"},

      // Tabs and panes.
      {"GET", "/api/spaces/{space}/tabs", "-"},
      {"POST", "/api/spaces/{space}/tabs", "{kind: 'shell'} | {kind: 'agent', agent?: object}"},
      {"GET", "/api/tabs/{tab}", "-"},
      {"PATCH", "/api/tabs/{tab}", "{name: text}"},
      {"DELETE", "/api/tabs/{tab}", "-"},
      {"POST", "/api/tabs/reopen", "object"},
      {"POST", "/api/tabs/{tab}/pin", "-"},
      {"PATCH", "/api/tabs/{tab}/position", "{index: uint}"},
      {"POST", "/api/tabs/{tab}/merge", "{tabId: text}"},
      {"PATCH", "/api/tabs/{tab}/layout", "{splitId: text, ratio: number | null}"},
      {"POST", "/api/tabs/{tab}/input", "{text: text, submit: bool} | {key: text}"},
      {"POST", "/api/tabs/{tab}/panes",
       "{kind: 'shell', paneId: text, direction: " + kSplitSide + "} | " +
           "{kind: 'agent', agent?: object, paneId: text, direction: " + kSplitSide + "} | " +
           "{paneId: text, direction: 'right', kind: 'file', path: text, conversationId: text | null}"},
      {"PATCH", "/api/tabs/{tab}/panes/{pane}", "{name: text}"},
      {"DELETE", "/api/tabs/{tab}/panes/{pane}", "-"},
      {"POST", "/api/tabs/{tab}/panes/{pane}/move",
       "{targetPaneId: text, side: 'center' | 'left' | 'right' | 'top' | 'bottom'}"},
      {"POST", "/api/tabs/{tab}/panes/{pane}/to-tab", "{tabId: text}"},
      {"POST", "/api/tabs/{tab}/panes/{pane}/detach", "-"},
      {"POST", "/api/tabs/{tab}/panes/{pane}/space", "-"},
      {"POST", "/api/tabs/{tab}/panes/{pane}/restart-agent", "-"},

      // Pane files and free terminals.
      {"GET", "/api/panes/{pane}/file", "-"},
      {"PUT", "/api/panes/{pane}/file", "{text: text, path: text, baseMtimeMs: number | null, force: bool}"},
      {"GET", "/api/panes/{pane}/file/source", "-"},
      {"GET", "/api/panes/{pane}/file/raw", "-"},
      {"GET", "/api/panes/{pane}/file/asset", "-"},
      {"GET", "/api/panes/{pane}/path-image", "-"},
      {"POST", "/api/panes/{pane}/paths", "{paths: [text]}"},
      {"GET", "/api/terminals", "-"},
      {"POST", "/api/terminals", "- | {folder: text}"},
      {"DELETE", "/api/terminals/{id}", "-"},
      {"POST", "/api/terminals/{id}/space", "{workspaceId: text | null}"},

      // Spaces, groups, workspaces, icons, discovery, set-up, vault.
      {"GET", "/api/spaces", "-"},
      {"POST", "/api/spaces", "{path: text, workspaceId: text | null, create: bool}"},
      {"PATCH", "/api/spaces/{space}", "{name: text}"},
      {"DELETE", "/api/spaces/{space}", "-"},
      {"POST", "/api/spaces/{space}/group",
       "{groupId: text | null, index?: uint} | {groupName: text} | {workspaceId: text}"},
      {"POST", "/api/spaces/{space}/position", "{index: uint}"},
      {"POST", "/api/spaces/{space}/worktrees", "{source: " + kWorktreeSource + "}"},
      {"POST", "/api/spaces/{space}/files", "{path: text, conversationId: text | null}"},
      {"POST", "/api/spaces/{space}/keep", "-"},
      {"POST", "/api/spaces/{space}/draft/adopt", "-"},
      {"DELETE", "/api/spaces/{space}/draft", "-"},
      {"POST", "/api/draft-spaces", "{workspaceId: text | null, folder: text | null}"},
      {"GET", "/api/locate/{kind:space|document|issue}/{id}", "-"},
      {"POST", "/api/groups", "{name: text, spaceIds: [text], workspaceId: text | null}"},
      {"PATCH", "/api/groups/{group}", "{name: text} | {index: uint} | {workspaceId: text}"},
      {"DELETE", "/api/groups/{group}", "-"},
      {"GET", "/api/workspaces", "-"},
      {"POST", "/api/workspaces", "{name: text}"},
      {"PATCH", "/api/workspaces/{ws}", "{name: text} | {index: uint}"},
      {"DELETE", "/api/workspaces/{ws}", "-"},
      {"PATCH", kIconOwner + "/icon", "object"},
      {"POST", kIconOwner + "/icon/url", "{url: text}"},
      {"PUT", kIconOwner + "/icon", "raw image/x-icon"},
      {"DELETE", kIconOwner + "/icon", "-"},
      {"GET", "/api/discovery", "-"},
      {"PUT", "/api/discovery", "{roots: [text]} | {mode: 'curated' | 'both' | 'all'} | {depth: uint}"},
      {"POST", "/api/discovery/open", "{path: text}"},
      {"POST", "/api/discovery/hide", "{path: text, hidden: bool}"},
      {"GET", "/api/setup", "-"},
      {"GET", "/api/setup/folders", "-"},
      {"GET", "/api/setup/imports", "-"},
      {"POST", "/api/setup/imports",
       "{paths: [text], workspaceId: text | null, openSessions: bool, resumeAgents: bool}"},
      {"GET", "/api/vault/tree", "-"},
      {"GET", "/api/vault/document", "-"},
      {"GET", "/api/vault/raw", "-"},

      // Issues, labels, documents, attachments.
      {"GET", "/api/issues", "-"},
      {"GET", "/api/issues/search", "-"},
      {"GET", "/api/issues/{issue}", "-"},
      {"POST", "/api/issues",
       "{workspaceId: text, title: text, status: " + kIssueStatus + ", priority: " + kIssuePriority +
           ", content?: text, parentId?: text}"},
      {"PATCH", "/api/issues/{issue}",
       "{title?: text, content?: text, status?: " + kIssueStatus + ", priority?: " + kIssuePriority +
           ", labelIds?: [text], parentId?: text | null, links?: [" + kIssueLink +
           "], dueDate?: text | null, archived?: bool}"},
      {"POST", "/api/issues/{issue}/move", "{beforeId: text | null, status?: " + kIssueStatus + "}"},
      {"POST", "/api/issues/{issue}/start", "{spaceId: text, branch: text, agent?: object}"},
      {"POST", "/api/issues/{issue}/review", "-"},
      {"POST", "/api/issues/{issue}/comments", "{content: text}"},
      {"GET", "/api/issue-labels", "-"},
      {"POST", "/api/issue-labels", "{workspaceId: text, name: text, color: text}"},
      {"GET", "/api/mentionables", "-"},
      {"GET", "/api/documents", "-"},
      {"GET", "/api/documents/{doc}", "-"},
      {"POST", "/api/documents",
       "{workspaceId: text, parentId: text | null, kind: 'folder' | 'document', title: text, beforeId: text | null}"},
      {"PATCH", "/api/documents/{doc}",
       "{title?: text, content?: text, links?: [{kind: 'group' | 'space', id: text}]}"},
      {"DELETE", "/api/documents/{doc}", "-"},
      {"POST", "/api/documents/{doc}/move", "{parentId: text | null, beforeId: text | null}"},
      {"GET", "/api/documents/{doc}/backlinks", "-"},
      {"GET", "/api/documents/{doc}/attachments", "-"},
      {"POST", "/api/documents/{doc}/attachments", "raw application/octet-stream"},
      // The address an attachment record names for its bytes.
      {"GET", "/api/documents/{doc}/attachments/{file}", "-"},
      {"PUT", "/api/attachments/{file}", "raw application/octet-stream"},

      // Pull requests, branches, codebase, running, pipeline, dashboards.
      {"GET", "/api/pull-requests", "-"},
      {"POST", "/api/pull-requests/refresh", "-"},
      {"GET", "/api/pull-requests/set", "-"},
      {"POST", "/api/spaces/{space}/pull-requests/refresh", "-"},
      {"GET", kPr, "-"},
      {"GET", kPr + "/files", "-"},
      {"GET", kPr + "/lines", "-"},
      {"GET", kPr + "/checks", "-"},
      {"GET", kPr + "/checks/jobs/{job}/log", "-"},
      {"POST", kPr + "/checks/runs/{run}/rerun-failed", "-"},
      {"GET", kPr + "/commits", "-"},
      {"GET", kPr + "/threads", "-"},
      {"PUT", kPr + "/viewed", "{path: text, viewed: bool}"},
      {"GET", "/api/spaces/{space}/branches", "-"},
      {"PATCH", "/api/spaces/{space}/branch", "{name: text}"},
      {"POST", "/api/spaces/{space}/branch/switch", "{source: " + kWorktreeSource + "}"},
      {"POST", "/api/spaces/{space}/remotes/{remote}/fetch", "-"},
      {"GET", "/api/spaces/{space}/codebase-graph/files", "-"},
      {"GET", "/api/spaces/{space}/codebase-graph/file", "-"},
      {"GET", "/api/spaces/{space}/codebase-graph/search", "-"},
      {"GET", "/api/spaces/{space}/codebase/files", "-"},
      {"GET", "/api/graph", "-"},
      {"GET", "/api/running", "-"},
      {"POST", "/api/running/processes/{pid}/stop", "-"},
      {"POST", "/api/running/builds/{pid}/stop", "-"},
      {"POST", "/api/running/containers/{id}/{verb:stop|restart|start}", "-"},
      {"GET", "/api/heavy", "-"},
      {"POST", "/api/heavy/{id}/stop", "-"},
      {"GET", "/api/pipeline", "-"},
      {"POST", "/api/pipeline/batches", "{workspaceId: text, issues: [text], version: text}"},
      {"GET", "/api/dashboards", "-"},
      {"POST", "/api/dashboards", "{conversationId: text, path: text}"},
      {"GET", "/api/dashboards/{id}", "-"},
      {"PATCH", "/api/dashboards/{id}", "{title: text}"},
      {"POST", "/api/dashboards/{id}/refresh", "-"},
      {"GET", "/api/dashboards/{id}/page", "-"},
      {"DELETE", "/api/dashboards/{id}", "-"},

      // Conversations, chat, agents, inbox, seats, providers.
      {"GET", "/api/conversations", "-"},
      {"DELETE", "/api/conversations/{conv}", "-"},
      {"POST", "/api/conversations/{conv}/restart", "-"},
      {"POST", "/api/conversations/{conv}/seat",
       "{seat: text, when: 'after-turn' | 'now'} | "
       "{seat: text, model: text | null, effort: text | null, when: 'now', reason: text}"},
      {"DELETE", "/api/conversations/{conv}/seat/pending", "-"},
      {"POST", "/api/conversations/{conv}/mode", "{mode: 'chat' | 'terminal'}"},
      {"POST", "/api/conversations/{conv}/seen", "-"},
      {"GET", "/api/conversations/{conv}/context", "-"},
      {"GET", "/api/conversations/{conv}/chat", "-"},
      {"PATCH", "/api/conversations/{conv}/chat", "{permissionMode: text | null}"},
      {"GET", "/api/conversations/{conv}/chat/events", "-"},
      {"POST", "/api/conversations/{conv}/chat/messages",
       "{text: text, attachments: [{kind: 'image' | 'file', path: text, name: text}]}"},
      {"POST", "/api/conversations/{conv}/chat/answers",
       "{requestId: text, behavior: 'allow' | 'deny', answers?: any}"},
      {"POST", "/api/conversations/{conv}/chat/interrupt", "-"},
      {"POST", "/api/conversations/{conv}/chat/agent", "{seat: text, model: text | null, effort: text | null}"},
      {"GET", "/api/conversations/{conv}/items/image", "-"},
      {"GET", "/api/conversations/{conv}/page", "-"},
      {"GET", "/api/conversations/{conv}/pages", "-"},
      {"GET", "/api/conversations/{conv}/library", "-"},
      {"POST", "/api/agents/{agent}/resume", "-"},
      {"GET", "/api/inbox", "-"},
      {"POST", "/api/inbox/{entry}/deliver", "-"},
      {"DELETE", "/api/inbox/{entry}", "-"},
      {"DELETE", "/api/inbox/{entry}/messages/{message}", "-"},
      {"GET", "/api/seats", "-"},
      {"GET", "/api/providers", "-"},
      {"POST", "/api/providers/{tool}/sign-in", "-"},
      {"GET", "/api/agent-options", "-"},
      {"GET", "/api/agent-memory", "-"},
      {"GET", "/api/agent-optimizations", "-"},
      {"GET", "/api/shell-agents", "-"},

      // The host itself, hubs, pairing, runners, updates, writing, rendering.
      {"GET", "/api/server", "-"},
      {"POST", "/api/server/restart", "{}"},
      {"GET", "/api/hosts", "-"},
      {"POST", "/api/hosts",
       "{id: text, name: text, urls: [text] | null, token: text | null, publicKey: text | null, relayUrl: text | null}"},
      {"PATCH", "/api/hosts/{host}", "{name: text}"},
      {"DELETE", "/api/hosts/{host}", "-"},
      {"POST", "/api/hosts/{host}/test", "-"},
      {"POST", "/api/hosts/pair", "{link: text} | {url: text | null, code: text}"},
      {"POST", "/api/pair", "{code: text, deviceName: text, platform: 'desktop'}"},
      {"POST", "/api/pairing-offers", "{}"},
      {"DELETE", "/api/pairing-offers/{code}", "-"},
      {"GET", "/api/runners", "-"},
      {"POST", "/api/runners",
       "{hostId: text, repo: text, name: text | null, labels: text, ephemeral: bool, "
       "limits: {cpuQuotaPercent: int | null, memoryMaxPercent: int | null}}"},
      {"POST", "/api/runners/hosts",
       "{transport: 'ssh', ssh: text, runAs: text | null} | {transport: 'local', runAs: text | null}"},
      {"DELETE", "/api/runners/hosts/{id}", "-"},
      {"PUT", "/api/runners/manager", "{manager: bool}"},
      {"POST", "/api/runners/{host}/{name}/{action:start|stop|take-over}", "-"},
      {"DELETE", "/api/runners/{host}/{name}", "-"},
      {"GET", "/api/updates", "-"},
      {"POST", "/api/updates/check", "{}"},
      {"POST", "/api/updates/install", "{version: text}"},
      {"GET", "/api/writing", "-"},
      {"PATCH", "/api/writing",
       "{provider: text} | {agentSeat: text} | {agentModel: text} | {anthropicModel: text} | "
       "{openaiModel: text} | {ollamaModel: text} | {ollamaUrl: text} | {monthlyCapUsd: number}"},
      {"PUT", "/api/writing/key", "{provider: text, key: text | null}"},
      {"POST", "/api/writing/generate", "{action: text, prompt: text, selection: text, context: text}"},
      {"POST", "/api/highlight", "{code: text, fileName: text, scheme: 'dark' | 'light'}"},
      {"POST", "/api/diagrams/svg",
       "{source: text, palette: {bg: text, fg: text, muted: text, line: text, surface: text, "
       "surface-alt: text, border: text, accent: text, font: text, font-mono: text}}"},
      {"GET", "/api/machine/capacity", "-"},
      {"GET", "/api/events", "-"},
  };
  return t;
}

// ---- The body notation ---------------------------------------------------------------------

struct Member;

// One node of a parsed body notation. Shape and Member contain each other, which works because
// std::vector may be declared with a type that is completed later; holding a Member directly here
// would not compile.
struct Shape {
  enum class Kind { None, Raw, Text, Bool, Uint, Int, Number, Null, Any, AnyObject, Word, Array, Object, Map, OneOf };
  // The default accepts every JSON value, so a shape left half built by a failed parse is far too
  // lenient. Look at Parser::error before using one.
  Kind kind = Kind::Any;
  std::string word;            // Word: the text; Raw: the content type
  // An Array or Map has exactly one entry once parsed without error, and mismatch() reads items[0]
  // without checking.
  std::vector<Shape> items;    // OneOf: the choices; Array, Map: the element
  std::vector<Member> members;  // Object
};

// A "?" after the name in the notation clears `required`. That lets the member be left out, but
// when present it must still have its shape: "title?: text" refuses a number.
struct Member {
  std::string name;
  bool required = true;
  Shape shape;
};

// A recursive descent parser with one method per level: a choice is terms joined by "|", and a
// term is a word, a type name, an array or an object, the last two holding choices again. Use one
// parser for one text, call body() once, then read `error`.
class Parser {
 public:
  // Only a view is kept, so the text must outlive the parser. The shapes copy the words they need
  // and do not depend on it afterwards.
  explicit Parser(std::string_view text) : s_(text) {}

  // Passing true allows "-" and "raw" here and nowhere deeper, since they describe the whole body
  // and not a value inside it. Text left over after the choice is an error, so "text text" is
  // refused instead of being read as "text".
  Shape body() {
    Shape s = choice(true);
    skip();
    if (i_ != s_.size()) fail("unexpected text");
    return s;
  }

  // Empty when the whole text was understood; otherwise the first problem, with its position.
  std::string error;

 private:
  std::string_view s_;
  std::size_t i_ = 0;

  // Jumping to the end makes every later eat() fail, so the loops in choice() and object() stop
  // and the callers unwind without exceptions. Those callers may report follow-up errors on the
  // way out; keeping only the first leaves the real cause. The message must be made before i_
  // moves, or it would give the wrong position.
  void fail(std::string_view what) {
    if (error.empty()) error = fmt::format("{} at {} of \"{}\"", what, i_, s_);
    i_ = s_.size();
  }
  void skip() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  // Spaces before the character are consumed even when it does not match, which is harmless
  // because every other reader skips them too.
  bool eat(char c) {
    skip();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // Reads the longest run of allowed characters and returns empty text when there is none, which
  // the callers treat as an error. "/" is allowed for content types such as image/x-icon, "-" also
  // for members such as surface-alt, and "*" for the key of a map.
  std::string name() {
    skip();
    const std::size_t from = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '-' || s_[i_] == '_' ||
                              s_[i_] == '/' || s_[i_] == '*'))
      ++i_;
    return std::string(s_.substr(from, i_ - from));
  }

  // A single term is returned as it is, so a OneOf has at least two items. As the notation has no
  // parentheses, a OneOf is also never a direct item of another; allows() and raw_of() rely on
  // that and look only one level down.
  Shape choice(bool top) {
    Shape first = term(top);
    if (!eat('|')) return first;
    Shape any;
    any.kind = Shape::Kind::OneOf;
    any.items.push_back(std::move(first));
    do any.items.push_back(term(top));
    while (eat('|'));
    return any;
  }

  // The first character decides which form is read, and type names come last because they have no
  // mark of their own.
  Shape term(bool top) {
    Shape s;
    skip();
    if (i_ >= s_.size()) {
      fail("a shape is missing");
      return s;
    }
    // Below the top level a "-" is not taken here; it reaches name() and ends as an unknown shape.
    if (top && eat('-')) {
      s.kind = Shape::Kind::None;
      return s;
    }
    // The quoted word is taken up to the next quote exactly as written, spaces included. There is
    // no escape, so a word cannot contain a quote.
    if (eat('\'')) {
      const auto end = s_.find('\'', i_);
      if (end == std::string_view::npos) {
        fail("an unclosed word");
        return s;
      }
      s.kind = Shape::Kind::Word;
      s.word = std::string(s_.substr(i_, end - i_));
      i_ = end + 1;
      return s;
    }
    if (eat('[')) {
      s.kind = Shape::Kind::Array;
      s.items.push_back(choice(false));
      if (!eat(']')) fail("\"]\" expected");
      return s;
    }
    if (eat('{')) return object();
    const std::string word = name();
    // The names are built once for all parsers. "raw" is missing on purpose of the lookup: it is
    // handled below, at the top level only, so a nested "raw" is an unknown shape.
    static const std::map<std::string, Shape::Kind, std::less<>> kinds = {
        {"text", Shape::Kind::Text}, {"bool", Shape::Kind::Bool},     {"uint", Shape::Kind::Uint},
        {"int", Shape::Kind::Int},   {"number", Shape::Kind::Number}, {"null", Shape::Kind::Null},
        {"any", Shape::Kind::Any},   {"object", Shape::Kind::AnyObject}};
    if (top && word == "raw") {
      s.kind = Shape::Kind::Raw;
      s.word = name();
      if (s.word.empty()) fail("raw needs a content type");
      return s;
    }
    // An empty name also lands here, for example when a term starts with a character that no form
    // uses.
    auto it = kinds.find(word);
    if (it == kinds.end()) {
      fail("an unknown shape");
      return s;
    }
    s.kind = it->second;
    return s;
  }

  // Expects the "{" to be consumed already. It returns either an Object with named members or,
  // when it meets "*", a Map.
  Shape object() {
    Shape s;
    s.kind = Shape::Kind::Object;
    // "{}" gives an Object without members, which accepts only an empty JSON object. That differs
    // from "-", where the request must have no body at all.
    if (eat('}')) return s;
    do {
      Member m;
      m.name = name();
      // Also catches a trailing comma, as in "{a: text,}", where another name has to follow.
      if (m.name.empty()) {
        fail("a member name is missing");
        return s;
      }
      // A star stands for any key: "{*: bool}" takes {"x": true, "y": false}. It closes the
      // object, so only "}" may follow its element.
      if (m.name == "*") {
        if (!eat(':')) fail("\":\" expected");
        s.kind = Shape::Kind::Map;
        s.items.push_back(choice(false));
        if (!eat('}')) fail("\"}\" expected");
        return s;
      }
      // The "?" belongs between name and colon, so it has to be consumed before the colon is asked
      // for.
      m.required = !eat('?');
      if (!eat(':')) fail("\":\" expected");
      m.shape = choice(false);
      s.members.push_back(std::move(m));
    } while (eat(','));
    if (!eat('}')) fail("\"}\" expected");
    return s;
  }
};

// Words a shape for a refusal message. Objects are not spelled out, as object_mismatch() names the
// exact member instead.
std::string describe(const Shape& s) {
  switch (s.kind) {
    case Shape::Kind::Text: return "text";
    case Shape::Kind::Bool: return "true or false";
    case Shape::Kind::Uint: return "a whole number from 0";
    case Shape::Kind::Int: return "a whole number";
    case Shape::Kind::Number: return "a number";
    case Shape::Kind::Null: return "null";
    case Shape::Kind::Word: return "\"" + s.word + "\"";
    case Shape::Kind::Array: return "an array";
    case Shape::Kind::Object:
    case Shape::Kind::Map:
    case Shape::Kind::AnyObject: return "an object";
    // Joins the choices, so "text | null" becomes "text or null".
    case Shape::Kind::OneOf: {
      std::string out;
      for (const auto& item : s.items) out += (out.empty() ? "" : " or ") + describe(item);
      return out;
    }
    default: return "a value";
  }
}

// Why `v` does not have shape `s` (`where` names the value), nothing when it has.
std::optional<std::string> mismatch(const Shape& s, const json::Value& v, const std::string& where);

// Unknown members are refused before missing ones are looked for, so a misspelt name is reported
// as such and not as the absence of the right one. This strictness also keeps alternatives apart:
// with "{name: text} | {index: uint}" a body holding both members fits neither.
std::optional<std::string> object_mismatch(const Shape& s, const json::Value& v, const std::string& where) {
  if (!v.is_object()) return fmt::format("{} must be an object", where);
  for (const auto& m : v.as_object()) {
    bool known = false;
    for (const auto& want : s.members) known = known || want.name == m.key;
    if (!known) return fmt::format("{} has a member \"{}\" that this route does not take", where, m.key);
  }
  for (const auto& want : s.members) {
    const json::Value* got = v.find(want.name);
    if (!got) {
      if (want.required) return fmt::format("{} lacks the member \"{}\"", where, want.name);
      continue;
    }
    // The name grows on the way down, so a message can point at "body.limits.cpuQuotaPercent".
    if (auto bad = mismatch(want.shape, *got, where + "." + want.name)) return bad;
  }
  return std::nullopt;
}

// How close an object comes to an object shape: members it shares, less members it lacks.
int closeness(const Shape& s, const json::Value& v) {
  // The same low value that the search in mismatch() starts from. As that search wants a strictly
  // higher score, anything but an object held against an object shape is never picked as closest.
  if (s.kind != Shape::Kind::Object || !v.is_object()) return -1000;
  int score = 0;
  for (const auto& want : s.members) {
    const json::Value* got = v.find(want.name);
    // A fixed word such as a "kind" tells alternatives apart, so it weighs more than a shared
    // name. For {kind: 'new', branch: 'x'} against kWorktreeSource, 'local' scores -2+2=0,
    // 'remote' -2-1+2=-1 and 'new' 4+2-1=5, so the sender is told that "base" is lacking.
    if (got && want.shape.kind == Shape::Kind::Word)
      score += got->is_string() && got->as_string() == want.shape.word ? 4 : -2;
    else if (got)
      score += 2;
    else if (want.required)
      score -= 1;
  }
  return score;
}

// Walks the shape and the value together and stops at the first difference. The message is only
// built when it is needed.
std::optional<std::string> mismatch(const Shape& s, const json::Value& v, const std::string& where) {
  using K = json::Value::Kind;
  const auto wrong = [&] { return fmt::format("{} must be {}", where, describe(s)); };
  switch (s.kind) {
    case Shape::Kind::Any: return std::nullopt;
    // No JSON value fits these two; contract_refusal() deals with them before a body is parsed.
    case Shape::Kind::None:
    case Shape::Kind::Raw: return wrong();
    case Shape::Kind::Text: return v.is_string() ? std::nullopt : std::optional(wrong());
    case Shape::Kind::Bool: return v.is_bool() ? std::nullopt : std::optional(wrong());
    case Shape::Kind::Null: return v.is_null() ? std::nullopt : std::optional(wrong());
    case Shape::Kind::Number: return v.is_number() ? std::nullopt : std::optional(wrong());
    // Goes by how the number was parsed, not by its worth: one held as Float is refused even when
    // it is whole.
    case Shape::Kind::Uint: return v.kind() == K::Unsigned ? std::nullopt : std::optional(wrong());
    case Shape::Kind::Int:
      return v.kind() == K::Unsigned || v.kind() == K::Signed ? std::nullopt : std::optional(wrong());
    case Shape::Kind::Word:
      return v.is_string() && v.as_string() == s.word ? std::nullopt : std::optional(wrong());
    case Shape::Kind::AnyObject: return v.is_object() ? std::nullopt : std::optional(wrong());
    case Shape::Kind::Array: {
      if (!v.is_array()) return wrong();
      // Counts the items for messages such as "body.paths[2]". An empty array passes, since no
      // element is there to fail.
      std::size_t n = 0;
      for (const auto& item : v.as_array())
        if (auto bad = mismatch(s.items[0], item, fmt::format("{}[{}]", where, n++))) return bad;
      return std::nullopt;
    }
    // Keys are free and an empty object passes; each value must fit the one element shape.
    case Shape::Kind::Map: {
      if (!v.is_object()) return wrong();
      for (const auto& m : v.as_object())
        if (auto bad = mismatch(s.items[0], m.value, where + "." + m.key)) return bad;
      return std::nullopt;
    }
    case Shape::Kind::Object: return object_mismatch(s, v, where);
    // The first fitting choice settles it. Scores serve only the message and never decide whether
    // a value is accepted.
    case Shape::Kind::OneOf: {
      const Shape* closest = nullptr;
      int best = -1000;
      for (const auto& item : s.items) {
        // Skipped so that a JSON body for "- | {folder: text}" is measured against the object
        // alone.
        if (item.kind == Shape::Kind::None || item.kind == Shape::Kind::Raw) continue;
        if (!mismatch(item, v, where)) return std::nullopt;
        // On equal scores the earlier choice stays. {name, index} against "{name: text} | {index:
        // uint}" scores 2 both times, so the message complains about "index".
        if (const int score = closeness(item, v); score > best) {
          best = score;
          closest = &item;
        }
      }
      // An object that comes close to one of the objects allowed is told what that one lacks.
      if (closest) return mismatch(*closest, v, where);
      // Reached when the value is no object or no choice is an object with named members; all
      // choices are then listed, as in "must be text or null".
      return wrong();
    }
  }
  return wrong();
}

// Tells whether a kind is the shape itself or one of its top choices; kinds inside arrays or
// members do not count.
bool allows(const Shape& s, Shape::Kind kind) {
  if (s.kind == kind) return true;
  if (s.kind != Shape::Kind::OneOf) return false;
  for (const auto& item : s.items)
    if (item.kind == kind) return true;
  return false;
}

// The pointer leads into `s`, so it is valid only as long as that shape is.
const Shape* raw_of(const Shape& s) {
  if (s.kind == Shape::Kind::Raw) return &s;
  if (s.kind == Shape::Kind::OneOf)
    for (const auto& item : s.items)
      if (item.kind == Shape::Kind::Raw) return &item;
  return nullptr;
}

// True for a bare "-" only. With "- | {folder: text}" a body is optional, and this must stay false
// for it to be read.
bool only_none(const Shape& s) { return s.kind == Shape::Kind::None; }

// The two vectors run in parallel: shapes[i] belongs to routes[i], and route_index() gives the
// index for both.
struct Compiled {
  std::vector<ContractRoute> routes;
  std::vector<Shape> shapes;  // one per route
};

// A function-local static is initialised once, even when several threads arrive together, and is
// only read afterwards, so no lock is needed.
const Compiled& compiled() {
  static const Compiled table = [] {
    Compiled c;
    c.routes = make_routes();
    for (const auto& r : c.routes) {
      Parser p(r.body);
      // Pushed before the error is looked at, which keeps the indexes in step; a faulty shape is
      // never used because the program ends just below.
      c.shapes.push_back(p.body());
      if (!p.error.empty()) {
        // A broken row would refuse every request of its route: stop at once and say which.
        std::fprintf(stderr, "host contract: %s %s: %s\n", std::string(r.method).c_str(),
                     std::string(r.pattern).c_str(), p.error.c_str());
        std::abort();
      }
    }
    return c;
  }();
  return table;
}

// The number of fixed segments `pattern` has when it matches `path`, nothing when it does not.
std::optional<int> match_route(std::string_view pattern, std::string_view path) {
  // Both sides are cut the same way, so segments pair up by position. A placeholder therefore
  // covers exactly one segment and never several.
  const auto want = core::split(pattern, '/');
  const auto got = core::split(path, '/');
  if (want.size() != got.size()) return std::nullopt;
  int fixed = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const auto w = want[i];
    if (w.size() >= 2 && w.front() == '{' && w.back() == '}') {
      // A placeholder needs some text, so an empty segment cannot stand for an id.
      if (got[i].empty()) return std::nullopt;
      const auto colon = w.find(':');
      if (colon == std::string_view::npos) continue;
      bool listed = false;
      // Cuts out the part between the colon and the closing brace. For "{verb:stop|restart|start}"
      // the colon is at 5 and the size is 25, so 25-5-2=18 characters remain:
      // "stop|restart|start". Such a segment does not count as fixed even when it matches.
      for (const auto word : core::split(w.substr(colon + 1, w.size() - colon - 2), '|')) listed = listed || word == got[i];
      if (!listed) return std::nullopt;
    } else if (w != got[i]) {
      return std::nullopt;
    } else {
      ++fixed;
    }
  }
  return fixed;
}

// Returns the number of routes when nothing matches, so callers must compare the result with the
// size before using it as an index.
std::size_t route_index(std::string_view method, std::string_view path) {
  const auto& c = compiled();
  std::size_t found = c.routes.size();
  // Starts below zero so that a pattern without fixed segments could still win. The highest count
  // is the most specific route: GET /api/issues/search fits both "/api/issues/search" and
  // "/api/issues/{issue}", and the first has one fixed segment more.
  int best = -1;
  for (std::size_t i = 0; i < c.routes.size(); ++i) {
    if (c.routes[i].method != method) continue;
    if (auto fixed = match_route(c.routes[i].pattern, path); fixed && *fixed > best) {
      best = *fixed;
      found = i;
    }
  }
  return found;
}

// Drops parameters: "application/json; charset=utf-8" gives "application/json". Without a ";" the
// position is npos and substr takes the whole text. Letter case is kept, and the comparisons that
// follow are exact.
std::string media_type(std::string_view content_type) {
  const auto semi = content_type.find(';');
  return std::string(core::trim(content_type.substr(0, semi)));
}

}  // namespace

std::span<const ContractRoute> contract_routes() { return compiled().routes; }

// Null when no row has this method and path. Otherwise the pointer leads into the static table and
// must not be freed.
const ContractRoute* find_contract_route(std::string_view method, std::string_view path) {
  const auto i = route_index(method, path);
  return i < compiled().routes.size() ? &compiled().routes[i] : nullptr;
}

// Nothing means no objection. The checks run from cheap to costly: route, presence of a body,
// content type, JSON syntax, then shape; the first failure is the one reported.
std::optional<std::string> contract_refusal(const Request& request) {
  const auto i = route_index(request.method, request.path);
  // A route that the table does not list is not refused here; find_contract_route() is the way to
  // tell it from an accepted request.
  if (i >= compiled().routes.size()) return std::nullopt;
  const ContractRoute& route = compiled().routes[i];
  const Shape& shape = compiled().shapes[i];
  const std::string name = fmt::format("{} {}", route.method, route.pattern);
  // The content type does not matter without a body. Only a "-" among the choices lets it pass, so
  // a "{}" row still needs the two braces to be sent, and a raw row needs at least one byte.
  if (request.body.empty()) {
    if (allows(shape, Shape::Kind::None)) return std::nullopt;
    return fmt::format("{} needs a body", name);
  }
  if (only_none(shape)) return fmt::format("{} takes no body", name);
  const std::string type = media_type(request.header("content-type"));
  // Raw bytes are judged by content type alone and must be handled before the JSON check, which
  // would refuse them.
  if (const Shape* raw = raw_of(shape)) {
    if (type == raw->word) return std::nullopt;
    return fmt::format("{} takes {} bytes, not {}", name, raw->word, type.empty() ? "no content type" : type);
  }
  if (type != "application/json") return fmt::format("{} takes a JSON body (application/json)", name);
  auto value = json::parse(request.body);
  if (!value) return fmt::format("{}: the body is not JSON", name);
  // "body" is the root of the path in the message, giving for instance "body.source lacks the
  // member "base"" after the route's name.
  if (auto bad = mismatch(shape, *value, "body")) return fmt::format("{}: {}", name, *bad);
  return std::nullopt;
}

// Tries a notation without touching the route table. Unlike a broken row in compiled(), an error
// is returned and does not end the program.
std::optional<std::string> body_notation_error(std::string_view body) {
  Parser p(body);
  (void)p.body();
  if (p.error.empty()) return std::nullopt;
  return p.error;
}

}  // namespace test_support
