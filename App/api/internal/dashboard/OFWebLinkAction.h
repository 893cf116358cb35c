#pragma once
// A link of the client's own scheme inside a server page, split into its
// action and arguments: "vuzovedev:push?Leaderboard" is the action "push"
// with the one argument "Leaderboard"; the arguments after the one "?" are
// separated by "&" and passed on as written. Page text is untrusted: the split
// never fails, it only says whether the link names an action at all.
#include <string>
#include <string_view>
#include <vector>

class OFWebLinkAction {
public:
    // The part of the link after "scheme:".
    static OFWebLinkAction fromResourceSpecifier(std::string_view specifier);
    // The part after the scheme's colon; "" for text without one.
    static std::string_view resourceSpecifier(std::string_view url);

    // A specifier with more than one "?" names no action: the web view loads it.
    bool namesAction() const { return namesAction_; }
    const std::string& action() const { return action_; }
    // No "?" at all gives no arguments (distinct from one empty argument).
    bool hasArguments() const { return hasArguments_; }
    const std::vector<std::string>& arguments() const { return arguments_; }

private:
    bool namesAction_ = false;
    std::string action_;
    bool hasArguments_ = false;
    std::vector<std::string> arguments_;
};
