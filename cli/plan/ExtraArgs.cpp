#include "cli/plan/ExtraArgs.h"

#include <optional>

#include "cli/common/ToolError.h"

namespace tessaroon::cli {

std::vector<std::string> SplitExtraArgs(const std::string& text) {
    std::vector<std::string> words;
    std::optional<std::string> word;  // none between words; "" is a word of its own
    char quote = 0;
    for (char c : text) {
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                *word += c;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
            if (!word) word.emplace();
        } else if (c == ' ' || c == '\t') {
            if (word) words.push_back(*word);
            word.reset();
        } else {
            if (!word) word.emplace();
            *word += c;
        }
    }
    if (quote != 0) {
        throw ToolError(kExitUsage, std::string("--extra-args: the ") + quote + " quote in '" + text +
                                        "' is not closed");
    }
    if (word) words.push_back(*word);
    return words;
}

namespace {

// Options a job fixes itself: given in its extra arguments they would send
// frames elsewhere, defeat its chunking or end every task at once as done.
void RefuseJobsOwn(const std::string& word) {
    static const char* const kJobsOwn[] = {"-o", "--output", "--contact-sheet", "--frames", "-h",
                                           "--help"};
    const std::string option = word.substr(0, word.find('='));
    for (const char* own : kJobsOwn) {
        if (option == own && (word == own || option.rfind("--", 0) == 0)) {
            throw ToolError(kExitUsage, "--extra-args cannot hold " + option +
                                            ": the output, the frames and help are the "
                                            "command's own options (-o, --frames, --contact-sheet)");
        }
    }
}

}  // namespace

std::vector<std::string> ExpandExtraArgs(const std::vector<std::string>& args) {
    static const std::string kOption = "--extra-args";
    std::vector<std::string> out;
    for (size_t i = 0; i < args.size(); ++i) {
        std::optional<std::string> text;
        if (args[i] == kOption) {
            if (i + 1 >= args.size()) throw ToolError(kExitUsage, kOption + " needs a value");
            text = args[++i];
        } else if (args[i].rfind(kOption + "=", 0) == 0) {
            text = args[i].substr(kOption.size() + 1);
        }
        if (!text) {
            out.push_back(args[i]);
            continue;
        }
        for (std::string& word : SplitExtraArgs(*text)) {
            RefuseJobsOwn(word);
            out.push_back(std::move(word));
        }
    }
    return out;
}

}  // namespace tessaroon::cli
