/*
 * Routes every message and yes/no question through two replaceable callbacks, each a
 * function-local static built on first use. By default a message becomes a line on stderr and a
 * question is answered yes. Each setter returns the callback it replaces, so a caller can put it
 * back.
 */
#include "Message.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void PrintToStderr(const QString& text, MsgIcon) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

MessageSink& Sink() {
    static MessageSink sink = PrintToStderr;
    return sink;
}

QuestionSink& Questions() {
    static QuestionSink sink = [](const QString&) { return true; };
    return sink;
}

} // namespace

bool AskYesNo(const QString& text) {
    return Questions()(text);
}

QuestionSink SetQuestionSink(QuestionSink sink) {
    QuestionSink previous = std::move(Questions());
    // An empty sink is swapped for the default, so AskYesNo never calls an empty std::function.
    Questions() = sink ? std::move(sink) : QuestionSink([](const QString&) { return true; });
    return previous;
}

void ShowMessage(const QString& text, MsgIcon icon) {
    Sink()(text, icon);
}

MessageSink SetMessageSink(MessageSink sink) {
    MessageSink previous = std::move(Sink());
    Sink() = sink ? std::move(sink) : MessageSink(PrintToStderr);
    return previous;
}

QString AppTitle() {
    return QCoreApplication::translate("Message", "有载分接开关测试仪1.2");
}
