#pragma once
// ReportError: every failure of the report engine (missing project file,
// unknown page, unbound data connection, malformed project, output file that
// cannot be written). what() is UTF-8, message() the Romanian text.
#include <QString>
#include <stdexcept>

namespace kvo::report {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace kvo::report
