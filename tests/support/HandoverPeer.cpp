// A stand-in for a running instance of one of the suite's programs, for tests of the hand-over. Copied
// under a program's name ("Librarian") into a scratch folder, it is that program as far as the hand-over
// goes: its service is its own file name. Modes:
//
//   HandoverPeer --peer-serve [--lock] [--listen-after MS]
//       takes the single-instance lock (--lock) and prints "locked", listens for its service on topic
//       "ddeServer" (after MS milliseconds) and prints "listening", then one line per conversation and
//       transaction:
//       "open <topic>", "execute <topic> <format> <data>", "poke <topic> <item> <format> <data>", the data
//       with \r \n \0 \\ escaped. Runs until it is killed.
//   HandoverPeer --peer-hold-lock
//       takes the lock, prints "locked" and sleeps until it is killed.
//   HandoverPeer --peer-send <socket> <service> <topic> execute <data> | poke <item> <data>
//       one conversation as a client over an explicit socket; the data's \r \n \0 \\ are unescaped.
//       Prints "sent" or "not sent"; exits 0 either way.
//   HandoverPeer [arguments…]
//       the program entry of a real program: appends its pid to $ZELICON_PEER_MARKER when started without
//       arguments, then claims the instance or forwards its arguments (exit 0); as the first instance it
//       prints "first instance" and exits 3.

#include "core/app/fDDEClient.h"
#include "platform/HandoverServer.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr const char *kMutex = "Mutex_Tolvane_Brightmark";

std::string escaped(const QByteArray &data)
{
    std::string out;
    for (const char c : data) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\0': out += "\\0"; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescaped(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 'r' ? '\r' : c == 'n' ? '\n' : c == '0' ? '\0' : c;
    }
    return out;
}

void say(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int serve(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool lock = false;
    int listenAfterMs = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lock") == 0)
            lock = true;
        else if (std::strcmp(argv[i], "--listen-after") == 0 && i + 1 < argc)
            listenAfterMs = std::atoi(argv[++i]);
    }
    zelicon::InstanceLock instance;
    if (lock) {
        instance = zelicon::InstanceLock::acquire(kMutex);
        if (!instance.isHeld()) {
            say("lock not taken: " + instance.error());
            return 4;
        }
        say("locked");
    }
    zelicon::HandoverServer server(QString::fromStdString(zelicon::ownServiceName()), {zelicon::kHandoverTopic});
    QObject::connect(&server, &zelicon::HandoverServer::conversationOpened, [](const QString &topic) {
        say("open " + topic.toStdString());
    });
    QObject::connect(&server, &zelicon::HandoverServer::executeReceived,
                     [](const QString &topic, quint16 format, const QByteArray &data) {
                         say("execute " + topic.toStdString() + " " + std::to_string(format) + " " + escaped(data));
                     });
    QObject::connect(&server, &zelicon::HandoverServer::pokeReceived,
                     [](const QString &topic, const QString &item, quint16 format, const QByteArray &data) {
                         say("poke " + topic.toStdString() + " " + item.toStdString() + " " + std::to_string(format) +
                             " " + escaped(data));
                     });
    QTimer::singleShot(listenAfterMs, &server, [&server] {
        if (!server.listen()) {
            say("listen failed: " + server.lastError().toStdString());
            QCoreApplication::exit(5);
            return;
        }
        say("listening " + server.socketPath());
    });
    return app.exec();
}

int holdLock()
{
    const zelicon::InstanceLock instance = zelicon::InstanceLock::acquire(kMutex);
    if (!instance.isHeld()) {
        say("lock not taken: " + instance.error());
        return 4;
    }
    say("locked");
    for (;;)
        ::pause();
}

int send(int argc, char **argv)
{
    if (argc < 7)
        return 2;
    zelicon::HandoverClient client;
    bool sent = client.openSocket(argv[2], argv[3], argv[4]);
    if (sent && std::strcmp(argv[5], "execute") == 0)
        sent = client.execute(unescaped(argv[6]));
    else if (sent && std::strcmp(argv[5], "poke") == 0 && argc >= 8)
        sent = client.poke(argv[6], unescaped(argv[7]));
    else
        sent = false;
    client.close();
    say(sent ? "sent" : "not sent");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--peer-serve")
        return serve(argc, argv);
    if (mode == "--peer-hold-lock")
        return holdLock();
    if (mode == "--peer-send")
        return send(argc, argv);

    if (const char *marker = std::getenv("ZELICON_PEER_MARKER"); marker && argc == 1)
        std::ofstream(marker, std::ios::app) << ::getpid() << "\n";
    const std::optional<zelicon::InstanceLock> instance = zelicon::claimInstanceOrForward(kMutex, argc, argv);
    if (!instance)
        return 0;
    say("first instance");
    return 3;
}
