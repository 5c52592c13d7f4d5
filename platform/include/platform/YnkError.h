// The one error type that reaches the program's error box. Expected failures of the
// platform (a file that cannot be read or written, a missing resource) raise it with a
// message that names the file or resource.
#pragma once

#include <QString>
#include <stdexcept>

class EYnkError : public std::runtime_error {
 public:
  explicit EYnkError(const QString& AMessage)
      : std::runtime_error(AMessage.toStdString()), FMessage(AMessage) {}
  const QString& Message() const { return FMessage; }

 private:
  QString FMessage;
};
