#pragma once

#include <QString>
#include <functional>

class QWidget;

// Modal questions and notices, and the application's error box. The Qt implementation draws the
// buttons in the fixed order Yes, No, OK, Cancel; tests install a scripted implementation.
class MessageBoxes {
public:
    enum Type { Warning, Error, Information, Confirmation };
    enum Button { NoButton = 0, Yes = 1, No = 2, Ok = 4, Cancel = 8 };

    virtual ~MessageBoxes() = default;
    // Asks and returns the button chosen. Escape or the close box give the escape button.
    virtual int ask(const QString& text, Type type, int buttons) = 0;

    // The box in use; the Qt one unless a test has installed another.
    static MessageBoxes& current();
    static void install(MessageBoxes* boxes); // nullptr restores the Qt one

    // The application's error box: the text with a full stop added when its last character sorts
    // after ".", the application title as caption, an error icon and one OK button.
    static void showError(const QString& text);
    static QString errorText(const QString& text);
    // Caption of the error box: the application's title.
    static void setApplicationTitle(const QString& title);
    static QString applicationTitle();

    // Title of a box of the given type: "Warning", "Error", "Information" or "Confirm".
    static QString title(Type type);
    // Enter chooses OK if present, else Yes; Escape chooses Cancel, else No, else OK.
    static int defaultButton(int buttons);
    static int escapeButton(int buttons);

protected:
    virtual void error(const QString& caption, const QString& text);
};

// Answers questions from a script, in order, and records what was asked. For tests.
class ScriptedMessageBoxes : public MessageBoxes {
public:
    struct Asked {
        QString text;
        Type type;
        int buttons;
        bool isError;
    };
    ScriptedMessageBoxes(); // installs itself
    ~ScriptedMessageBoxes() override; // restores the Qt boxes

    void answer(int button) { m_answers.push_back(button); }
    int ask(const QString& text, Type type, int buttons) override;
    const std::vector<Asked>& asked() const { return m_asked; }
    void clear() { m_asked.clear(); }
    // Called when a question comes in, before it is answered (e.g. to check the state then).
    std::function<void(const Asked&)> onAsk;

protected:
    void error(const QString& caption, const QString& text) override;

private:
    std::vector<int> m_answers;
    std::vector<Asked> m_asked;
};
