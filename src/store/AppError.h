#pragma once

#include <QString>
#include <exception>

// A failing operation of the program: carries the text that the error box shows.
class AppError : public std::exception {
public:
    // Damaged: a table file whose contents cannot be read as a table (a scratch table can then be
    // made anew).
    enum class Kind { General, Damaged };

    explicit AppError(QString text, Kind kind = Kind::General)
        : m_text(std::move(text))
        , m_utf8(m_text.toUtf8())
        , m_kind(kind)
    {
    }
    const QString& text() const noexcept { return m_text; }
    Kind kind() const noexcept { return m_kind; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
    Kind m_kind;
};
