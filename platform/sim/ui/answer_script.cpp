/*
 * Parses answer scripts, in which each line tells a ScriptedUserAgent how to answer one expected
 * prompt or what to do with the front window. Each line is first split into tokens. A line
 * starting with the word window goes to parseWindowLine; any other non-empty line goes to
 * LineParser, which reads "KIND [conditions] -> steps" onto an Expectation. Errors are thrown as
 * ParseError and caught once per script, so the first bad line ends parsing. ScriptFileUserAgent
 * adds loading from a file and optional echoing of each prompt before it is answered.
 */
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/ui/terminal_render.h"
#include "platform/ui/script_file_user_agent.h"
#include "platform/ui/window_commands.h"

namespace platform::ui {
namespace {

struct Token {
    // Word is a bare run of non-space characters, Quoted is a "..." text, and Containing is a
    // ~"..." text, later turned into TextMatch::containing.
    enum class Kind { Word, Quoted, Containing };
    Kind kind;
    std::string text;

    // Only bare words match, so a quoted "->" or "button" is plain text and never a keyword.
    bool is(std::string_view word) const { return kind == Kind::Word && text == word; }
};

struct ParseError {
    explicit ParseError(std::string text) : message(std::move(text)) {}
    std::string message;
};

// Reads "..." with \" \\ \n \t escapes; position is just after the opening quote.
std::string readQuoted(std::string_view line, std::size_t& position) {
    std::string text;
    while (position < line.size()) {
        const char c = line[position++];
        if (c == '"') {
            return text;
        }
        // Any other escaped character stands for itself, so \x gives x. Reaching the end of the
        // line before a closing quote throws.
        if (c == '\\' && position < line.size()) {
            const char escaped = line[position++];
            text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        } else {
            text += c;
        }
    }
    throw ParseError("a quoted text is not closed");
}

// A '#' starts a comment only where a token could start; inside a word it is kept. For alert
// "Save?" -> button 1, the tokens are the words alert, ->, button and 1 around the quoted Save?.
std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t position = 0;
    while (position < line.size()) {
        const char c = line[position];
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++position;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            ++position;
            tokens.push_back({Token::Kind::Quoted, readQuoted(line, position)});
        } else if (c == '~' && position + 1 < line.size() && line[position + 1] == '"') {
            position += 2;
            tokens.push_back({Token::Kind::Containing, readQuoted(line, position)});
        } else {
            const std::size_t start = position;
            while (position < line.size() &&
                   std::isspace(static_cast<unsigned char>(line[position])) == 0) {
                ++position;
            }
            tokens.push_back(
                {Token::Kind::Word, std::string(line.substr(start, position - start))});
        }
    }
    return tokens;
}

// Reads one prompt line, keeping next_ as a cursor into its tokens. Each method consumes what it
// accepts and throws ParseError on anything else.
class LineParser {
  public:
    LineParser(std::vector<Token> tokens, ScriptedUserAgent& agent)
        : tokens_(std::move(tokens)), agent_(agent) {}

    // The order is fixed: the prompt kind and its conditions, then the arrow, then at least one
    // step. Every remaining token must belong to a step.
    void parse() {
        Expectation& expectation = parsePrompt();
        expect("->");
        if (atEnd()) {
            throw ParseError("no answer after \"->\"");
        }
        while (!atEnd()) {
            parseStep(expectation);
        }
    }

  private:
    bool atEnd() const { return next_ >= tokens_.size(); }
    const Token& peek() const { return tokens_[next_]; }
    bool peekWord(std::string_view word) const { return !atEnd() && peek().is(word); }

    // The what argument is used only to name the missing thing in the error message.
    const Token& take(const char* what) {
        if (atEnd()) {
            throw ParseError(std::string("missing ") + what);
        }
        return tokens_[next_++];
    }

    void expect(std::string_view word) {
        if (atEnd() || !peek().is(word)) {
            throw ParseError("expected \"" + std::string(word) + "\"" +
                             (atEnd() ? std::string(" at the end") : " before " + peek().text));
        }
        ++next_;
    }

    // A quoted token becomes an exact match, a ~"..." token a containing match, and a bare * a
    // match of any text. Any other bare word is an error.
    TextMatch text(const char* what) {
        const Token& token = take(what);
        switch (token.kind) {
            case Token::Kind::Quoted:
                return TextMatch(token.text);
            case Token::Kind::Containing:
                return TextMatch::containing(token.text);
            case Token::Kind::Word:
                if (token.text == "*") {
                    return TextMatch::any();
                }
                break;
        }
        throw ParseError(std::string(what) + " must be quoted, ~\"quoted\" or *: " + token.text);
    }

    // A bare word is accepted as well as a quoted text, so text hello types hello; only ~"..." is
    // refused.
    std::string plainText(const char* what) {
        const Token& token = take(what);
        if (token.kind == Token::Kind::Containing) {
            throw ParseError(std::string(what) + " must be quoted");
        }
        return token.text;
    }

    Expectation& parsePrompt() {
        const Token& kind = take("a prompt kind (alert, panel or menu)");
        Expectation* expectation = nullptr;
        if (kind.is("alert")) {
            TextMatch message;
            // The message is optional. It stays at its default when the line goes straight on to
            // "->" or to one of the words isPromptWord lists.
            if (!atEnd() && !isPromptWord(peek())) {
                message = text("the message text");
            }
            expectation = &agent_.expectAlert(std::move(message));
        } else if (kind.is("panel")) {
            if (peekWord("open") || peekWord("save")) {
                // peekWord has already checked that a token is there, so this take cannot throw.
                const bool open = take("").is("open");
                expectation = open ? &agent_.expectOpenPanel() : &agent_.expectSavePanel();
            } else {
                expectation = &agent_.expectPanel();
            }
        } else if (kind.is("menu")) {
            expectation = &agent_.expectMenu();
        } else {
            throw ParseError("unknown prompt kind " + kind.text);
        }
        parseConditions(*expectation);
        return *expectation;
    }

    static bool isPromptWord(const Token& token) {
        return token.kind == Token::Kind::Word &&
               (token.text == "->" || token.text == "info" || token.text == "times" ||
                token.text == "modal" || token.text == "sheet" || token.text == "async");
    }

    void parseConditions(Expectation& expectation) {
        // Conditions may come in any order and may repeat; each is passed to the expectation in
        // the order written.
        while (!atEnd() && !peek().is("->")) {
            const Token& word = take("a condition");
            if (word.is("info")) {
                expectation.withInformativeText(text("the informative text"));
            } else if (word.is("message")) {
                expectation.withMessage(text("the message"));
            } else if (word.is("title")) {
                expectation.withTitle(text("the title"));
            } else if (word.is("prompt")) {
                expectation.withPrompt(text("the prompt"));
            } else if (word.is("modal") || word.is("sheet") || word.is("async")) {
                expectation.shownAs(word.is("modal")   ? Presentation::Modal
                                    : word.is("sheet") ? Presentation::Sheet
                                                       : Presentation::Asynchronous);
            } else if (word.is("times")) {
                expectation.times(number("the count"));
            } else {
                throw ParseError("unknown condition " + word.text);
            }
        }
    }

    int number(const char* what) {
        const Token& token = take(what);
        try {
            std::size_t used = 0;
            // The whole token must parse to a value of at least 1. "2x" stops after one character,
            // "0" is too small, and the exceptions stoi throws for non-numbers or overflow lead to
            // the same error.
            const int value = std::stoi(token.text, &used);
            if (used == token.text.size() && value >= 1) {
                return value;
            }
        } catch (const std::exception&) {
        }
        throw ParseError(std::string(what) + " must be a number from 1: " + token.text);
    }

    std::vector<std::string> paths() {
        std::vector<std::string> found;
        // Takes every following quoted token and every bare word starting with / or ~. A ~"..."
        // token is not a path and ends the list.
        while (!atEnd() && (peek().kind == Token::Kind::Quoted ||
                            (peek().kind == Token::Kind::Word &&
                             (peek().text.starts_with('/') || peek().text.starts_with('~'))))) {
            found.push_back(tokens_[next_++].text);
        }
        if (found.empty()) {
            throw ParseError("missing a path");
        }
        return found;
    }

    void parseStep(Expectation& expectation) {
        const Token& word = take("a step");
        if (word.is("button")) {
            // A bare word means a button number, so the cursor steps back and number reads the
            // token again. A quoted or ~"..." token names the button by its text.
            const Token& which = take("the button");
            if (which.kind == Token::Kind::Word) {
                --next_;
                expectation.press(number("the button number"));
            } else {
                expectation.press(which.text);
            }
        } else if (word.is("suppress") || word.is("unsuppress")) {
            expectation.tickSuppression(word.is("suppress"));
        } else if (word.is("text")) {
            expectation.type(plainText("the text to type"));
        } else if (word.is("popup")) {
            expectation.selectInPopUp(plainText("the pop-up item"));
        } else if (word.is("click")) {
            expectation.clickAccessoryButton(plainText("the button title"));
        } else if (word.is("choose")) {
            expectation.choose(paths());
        } else if (word.is("refuse")) {
            expectation.chooseRefused(paths());
        } else if (word.is("save")) {
            // save collects paths as choose does, but only the first names the file.
            expectation.saveAs(paths().front());
        } else if (word.is("pick")) {
            expectation.pick(plainText("the menu item"));
        } else if (word.is("cancel")) {
            expectation.cancel();
        } else {
            throw ParseError("unknown step " + word.text);
        }
    }

    // The line's tokens and the index of the next token to read.
    std::vector<Token> tokens_;
    std::size_t next_ = 0;
    ScriptedUserAgent& agent_;
};

// The commands after "->" of a window line, split at ";" outside quotes.
std::vector<std::string> windowCommands(std::string_view text) {
    // For close; type "a;b" the result is close and type "a;b", the latter with its leading space,
    // because only blank commands are removed.
    std::vector<std::string> commands;
    std::string current;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes, a backslash is kept together with the next character, so an escaped quote
        // does not end the quoted part. The quotes themselves stay in the command.
        if (c == '\\' && quoted && i + 1 < text.size()) {
            current += c;
            current += text[++i];
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '#' && !quoted) {
            break;
        }
        if (c == ';' && !quoted) {
            commands.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (quoted) {
        throw ParseError("a quoted text is not closed");
    }
    commands.push_back(current);
    // Commands made only of spaces or tabs, such as those from ";;" or a trailing ";", are
    // dropped.
    std::erase_if(commands, [](const std::string& command) {
        return command.find_first_not_of(" \t") == std::string::npos;
    });
    return commands;
}

// "window [TITLE] -> COMMAND; COMMAND ...": commands for the window in front.
void parseWindowLine(std::string_view line, ScriptedUserAgent& agent) {
    // The first "->" on the line splits the head from the commands.
    const std::size_t arrow = line.find("->");
    if (arrow == std::string_view::npos) {
        throw ParseError("expected \"->\" in a window line");
    }
    std::vector<Token> head = tokenize(line.substr(0, arrow));
    TextMatch title;
    // head[0] is the word window, and one more token is the title. With no title token, the title
    // keeps its default.
    if (head.size() == 2) {
        const Token& token = head[1];
        title = token.kind == Token::Kind::Quoted       ? TextMatch(token.text)
                : token.kind == Token::Kind::Containing ? TextMatch::containing(token.text)
                : token.text == "*"                     ? TextMatch::any()
                                    : throw ParseError("the window title must be quoted");
    } else if (head.size() > 2) {
        throw ParseError("a window line names one title before \"->\"");
    }
    const auto commands = windowCommands(line.substr(arrow + 2));
    if (commands.empty()) {
        throw ParseError("no window command after \"->\"");
    }
    // Every command is checked before expectWindow is called, so a line with an unknown command
    // adds no expectation. The error message trims leading blanks, and start is always found
    // because blank commands were already removed.
    for (const auto& command : commands) {
        if (!isWindowCommand(command)) {
            const auto start = command.find_first_not_of(" \t");
            throw ParseError("unknown window command " + command.substr(start));
        }
    }
    Expectation& expectation = agent.expectWindow(std::move(title));
    for (const auto& command : commands) {
        expectation.command(command);
    }
}

bool isWindowLine(const std::vector<Token>& tokens) {
    // Only a bare first word window counts. A quoted "window" goes to LineParser and fails as an
    // unknown prompt kind.
    return !tokens.empty() && tokens.front().is("window");
}

}  // namespace

bool parseAnswerScript(std::string_view text, ScriptedUserAgent& agent, std::string* error) {
    // Parsed into a scratch agent first, so that a bad line adds nothing.
    ScriptedUserAgent scratch;
    std::istringstream lines{std::string(text)};
    std::string line;
    // The count includes every line, blank and comment lines too, so it matches the line number in
    // the text.
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        try {
            std::vector<Token> tokens = tokenize(line);
            if (isWindowLine(tokens)) {
                parseWindowLine(line, scratch);
            } else if (!tokens.empty()) {
                LineParser(std::move(tokens), scratch).parse();
            }
        } catch (const ParseError& problem) {
            // Returning here leaves agent untouched, even by the lines that parsed before the bad
            // one.
            if (error != nullptr) {
                *error = "line " + std::to_string(number) + ": " + problem.message;
            }
            return false;
        }
    }
    // Reached only when every line parsed; the scratch expectations are passed to agent in one
    // step.
    agent.appendExpectationsOf(std::move(scratch));
    return true;
}

std::shared_ptr<ScriptFileUserAgent> ScriptFileUserAgent::load(const std::filesystem::path& file,
                                                               std::string* error) {
    // Read in binary, so the text reaches the parser byte for byte; a '\r' left at the end of a
    // line is whitespace to tokenize.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error != nullptr) {
            *error = "cannot read " + file.string();
        }
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto agent = std::make_shared<ScriptFileUserAgent>();
    std::string problem;
    // A parse failure is reported as the file path followed by the "line N: ..." text.
    if (!parseAnswerScript(text.str(), *agent, &problem)) {
        if (error != nullptr) {
            *error = file.string() + ", " + problem;
        }
        return nullptr;
    }
    // Echoing is on only when this environment variable is exactly "1".
    const char* echo = std::getenv("MENUVIA_ECHO_PROMPTS");
    agent->setEchoesPrompts(echo != nullptr && std::string_view(echo) == "1");
    return agent;
}

void ScriptFileUserAgent::answerPrompt(Prompt& prompt) {
    // Prints the rendered prompt as its own line and flushes at once, so the echo is out before
    // the prompt is answered.
    if (echoesPrompts_) {
        std::fputs(detail::renderPrompt(prompt).c_str(), stdout);
        std::fputs("\n", stdout);
        std::fflush(stdout);
    }
    // The answer itself comes from the scripted expectations whether or not the prompt was echoed.
    ScriptedUserAgent::answerPrompt(prompt);
}

}  // namespace platform::ui
