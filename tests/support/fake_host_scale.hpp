#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

// The sample's records many times over, for trying every page at size: each record that has an
// identity of its own (an id, a space, a conversation, a pane, a path, a graph edge's ends) is
// copied `scale - 1` times, and each copy renames every id, space path, space name and request
// address it holds the same way, so whatever one record names in another still resolves in the copy (a
// conversation's space and pane, an issue's parent, a pull request's checks and files, a graph
// edge's nodes). The copies' titles and names come from a vocabulary (some long, some not in
// Latin script), their short lists (steps, comments, processes, …) are cut to varied lengths, some
// to nothing, and issue numbers go on from the sample's highest, as do the places of issues and
// documents in their lists. Each copy's times lie earlier than the sample's by a span of its own
// (up to two hours per copy), the same for all its records. What a copy picks is a function
// of `seed`, the copy and the text it replaces, so two runs serve the same records. Workspaces,
// hosts, seats and issue labels are not copied. The diff lines and check logs of a copy are the
// original's: the copy's key is listed under "scale-aliases" -> collection -> key instead, which
// the sample's routes read, and which keeps a hundredfold host small. A space's codebase graph and
// file listing, which a copy reads the same way, hold the original's files `scale` times over
// instead, each copy in a module folder of its own ("packages/billing/") with the original's
// links (a few reaching into the root module), cut at the host's 5,000 files and then marked
// truncated; a workspace's graph, as workspaces are not copied, holds each node and edge `scale`
// times over.
namespace test_support {

// `only`: when not empty, the collections copied (the others stay as they are), for one page at
// a size the whole seed would be too large for ("issues" 11,112 times over: 200,000 issues). The
// copies then name the records of the others (spaces, conversations, documents) as they are.
std::string scale_seed(std::string_view seed_json, std::size_t scale, std::uint64_t seed = 1,
                       const std::set<std::string>& only = {});

// The seed with one check log's test step run to `lines` lines of test output (a case passing,
// now and then one failing or ignored, with their colours), the lines after it numbered on: a CI
// log of a large test suite. The log is the one the checks pane opens first (the failed job of
// the first request whose checks have one); the same request's job under its other spaces reads
// it through "scale-aliases", so that it is held once.
std::string lengthen_check_log(std::string_view seed_json, std::size_t lines);

// The seed with its architecture document (else its first document with a body) grown to about
// `blocks` blocks: its own text, then sections made of the sample documents' own headings,
// paragraphs and list items, numbered on (a long design document). Fenced blocks and tables are
// not repeated, so the document asks the host for no more diagrams than before.
std::string lengthen_document(std::string_view seed_json, std::size_t blocks);

}  // namespace test_support
