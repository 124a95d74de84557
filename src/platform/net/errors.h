#pragma once
// Errors of the network layer.
//
// NetError is the base of every failure raised here; what() is the message as
// UTF-8 and message() the same text as QString.
//   HttpError: the request did not complete (no address, unreachable host,
//              refused TLS certificate, time-out ...). It carries libcurl's
//              code and, for time-outs, which of the four limits ran out;
//              an answer over the request's size cap is one too.
//   XmlError:  a text that should be XML (or HTML) could not be parsed.
//   JsonError: a text that should be JSON could not be parsed.
//   SoapFault: the SOAP service answered with a fault (declared in soap.h).
// An HTTP answer with an error status is not an error of this layer: the
// caller reads HttpResponse::status (the SOAP client turns it into an error
// when the body is not a SOAP fault).
#include <QString>
#include <stdexcept>

namespace kvo::net {

class NetError : public std::runtime_error {
public:
    explicit NetError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

enum class TimeoutKind { None, Connect, Send, Receive, Total };

class HttpError : public NetError {
public:
    HttpError(const QString& message, int curlCode = 0, TimeoutKind timeout = TimeoutKind::None,
              bool tooLarge = false);
    // libcurl's CURLcode (0 for errors found before the request was sent).
    int curlCode() const { return curlCode_; }
    bool isTimeout() const { return timeout_ != TimeoutKind::None; }
    TimeoutKind timeoutKind() const { return timeout_; }
    // The answer was longer than the request's size cap (and was dropped).
    bool isTooLarge() const { return tooLarge_; }

private:
    int curlCode_ = 0;
    TimeoutKind timeout_ = TimeoutKind::None;
    bool tooLarge_ = false;
};

class XmlError : public NetError {
public:
    using NetError::NetError;
};

class JsonError : public NetError {
public:
    using NetError::NetError;
};

}  // namespace kvo::net
