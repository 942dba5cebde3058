// The application object: its argument storage, the command-line parse with the token exchange against the class
// service simulator, opened links and the events it posts to the window router.
#include "app/AppGlobalData.h"
#include "app/CommandLine.h"
#include "app/UrlConfig.h"
#include "app/ZmAppEvents.h"
#include "app/startup/ZmApplication.h"
#include "web/ZmRouteManager.h"

#include "ClosedPort.h"
#include "LogCapture.h"
#include "Simulator.h"
#include "ZmTestMain.h"

#include <QFileOpenEvent>
#include <QUrl>

namespace {

// Records what reaches the router and keeps it from the router, which would open its windows.
class RouterRecorder : public QObject
{
public:
    QList<int> statuses;
    QList<int> codes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == ZmAppStatusEvent::kType) {
            statuses.append(static_cast<ZmAppStatusEvent*>(event)->status());
            return true;
        }
        if (event->type() == ZmAppEvent::kType) {
            codes.append(static_cast<ZmAppEvent*>(event)->code());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

QString restfulToken(const QJsonObject& entry)
{
    for (const auto& pair : ZmTest::Simulator::pairsOf(entry.value("params")))
        if (pair.first == "token")
            return pair.second;
    return QString();
}

void resetLaunch()
{
    AppGlobalData* data = AppGlobalData::instance();
    data->launch = LaunchInfo();
    data->lesson = LessonInfo();
}

} // namespace

class TestZmApplication : public QObject
{
    Q_OBJECT

private:
    ZmTest::Simulator m_simulator;
    RouterRecorder m_recorder;

    void sendLink(const QString& link)
    {
        QCoreApplication::postEvent(qApp, new QFileOpenEvent(QUrl(link)));
        QCoreApplication::sendPostedEvents(qApp, QEvent::FileOpen);
        QCoreApplication::sendPostedEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_simulator.start(), qPrintable(m_simulator.errorString()));
        QVERIFY(ZmApplication::instance());
    }

    void init()
    {
        resetLaunch();
        m_simulator.reset();
        m_recorder.statuses.clear();
        m_recorder.codes.clear();
    }

    // The toolkit's arguments are the option texts, in order, kept in one place for the whole run.
    void argumentStorage()
    {
        QVERIFY(ZmApplication::argumentCount() >= 1);
        char** vector = ZmApplication::argumentVector();
        QVERIFY(QString::fromUtf8(vector[0]).startsWith("--"));
        QVERIFY(QString::fromUtf8(vector[0]).endsWith("tst_zmapplication"));
        QCOMPARE(vector[ZmApplication::argumentCount()], nullptr);
        QCOMPARE(ZmApplication::applicationName(), QString("ZmQuillo_Desktop"));
    }

    // Before the router exists, posted events are dropped.
    void eventsBeforeTheRouterAreDropped()
    {
        QVERIFY(!ZmApplication::instance()->routeManager());
        QTest::ignoreMessage(QtWarningMsg, "ZmApplication::postAppStatusEvent no window router: status 1 dropped");
        ZmApplication::postAppStatusEvent(1);
        QTest::ignoreMessage(QtWarningMsg, "ZmApplication::postAppEvent no window router: event code 0 dropped");
        ZmApplication::postAppEvent(0);

        ZmApplication::instance()->createRouteManager();
        ZmRouteManager* router = ZmApplication::instance()->routeManager();
        QVERIFY(router);
        ZmApplication::instance()->createRouteManager();
        QCOMPARE(ZmApplication::instance()->routeManager(), router);
        router->installEventFilter(&m_recorder);
    }

    void postsToTheRouter()
    {
        ZmApplication::postAppStatusEvent(5);
        ZmApplication::postAppEvent(2);
        QTRY_COMPARE(m_recorder.statuses, QList<int>{5});
        QCOMPARE(m_recorder.codes, QList<int>{2});
    }

    // The parse exchanges the command line's token with the class service before anything else needs it.
    void parseExchangesTheToken()
    {
        QStringList list{"--/opt/prog"};
        splitOptionText(QString("--urlapi=%1 --urlrestful=%1 --uid=100234 --token=\"c2VjcmV0=\" --apptype=joinclass "
                                "--accounttype=1 --teachtype=1")
                            .arg(m_simulator.baseUrl()),
                        list);
        ZmApplication::instance()->parseCommandLine(list);

        const QJsonArray exchanges = m_simulator.requests("/account/exchange/token/");
        QCOMPARE(exchanges.size(), 1);
        const QJsonObject entry = exchanges.at(0).toObject();
        QCOMPARE(restfulToken(entry), QString("c2VjcmV0="));
        QVERIFY(entry.value("sign_ok").toBool());
        const auto pairs = ZmTest::Simulator::pairsOf(entry.value("params"));
        QVERIFY(pairs.contains(qMakePair(QString("userId"), QString("100234"))));
        QVERIFY(pairs.contains(qMakePair(QString("realPlatform"), QString("6"))));
        QVERIFY(pairs.contains(qMakePair(QString("p"), QString("1"))));

        const LaunchInfo& launch = AppGlobalData::instance()->launch;
        QCOMPARE(launch.token,
                 QString("eyJhbGciOiJIUzI1NiJ9.eyJ1aWQiOjEwMDIzNCwicGxhdCI6Nn0.c2ltdWxhdGVkLXNpZ25hdHVyZQ"));
        QCOMPARE(UrlConfig::instance()->restful, m_simulator.baseUrl());
        QVERIFY(ZmApplication::instance()->checkParams());
        QVERIFY(ZmApplication::instance()->errors().isEmpty());

        ZmApplication::instance()->postStartStatus();
        QTRY_COMPARE(m_recorder.statuses, QList<int>{int(AppStartStatus_NormalClassRoom)});
    }

    void refusedExchangeLeavesNoToken()
    {
        ZmTest::Simulator::Route refusal;
        refusal.path = "/account/exchange/token/";
        refusal.body = R"({"success": false, "code": "401", "msg": "expired"})";
        QVERIFY(m_simulator.program(refusal) >= 0);
        QStringList list;
        splitOptionText(QString("--urlrestful=%1 --uid=7 --token=old").arg(m_simulator.baseUrl()), list);
        ZmApplication::instance()->parseCommandLine(list);
        QCOMPARE(m_simulator.requests("/account/exchange/token/").size(), 1);
        QCOMPARE(AppGlobalData::instance()->launch.token, QString());
        QCOMPARE(AppGlobalData::instance()->launch.userId, QString("7"));
    }

    // An opened link is parsed like a command line and routed once, without the parameter check.
    void openedLinkIsRouted()
    {
        sendLink(QString("zmquillo://join?--urlrestful%3D%1%20--uid%3D100871%20--token%3Dlink-token%3D"
                         "%20--apptype%3Djoinclass%20--teachtype%3D3%20--accounttype%3D1%20--lessonname%3DUnit%25203")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(m_simulator.baseUrl()))));

        QTRY_COMPARE(m_recorder.statuses, QList<int>{int(AppStartStatus_PublicClassRoom)});
        ZmTest::letTimersFire(20);
        QCOMPARE(m_recorder.statuses.size(), 1); // one file-open event, one parse
        const QJsonArray exchanges = m_simulator.requests("/account/exchange/token/");
        QCOMPARE(exchanges.size(), 1);
        QCOMPARE(restfulToken(exchanges.at(0).toObject()), QString("link-token="));
        QCOMPARE(AppGlobalData::instance()->lesson.lessonName, QString("Unit 3"));
        QCOMPARE(AppGlobalData::instance()->launch.userId, QString("100871"));
    }

    // A link cannot send the token to another service: its RESTful address of another port is left out, the
    // exchange goes to the configured one.
    void linkCannotMoveTheService()
    {
        ZmTest::LogCapture capture;
        const QString elsewhere = QString("http://127.0.0.1:%1").arg(ZmTest::closedPort());
        sendLink(QString("zmquillo://join?--urlrestful%3D%1%20--uid%3D7%20--token%3Dlink-token")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(elsewhere))));
        QCOMPARE(UrlConfig::instance()->restful, m_simulator.baseUrl());
        const QJsonArray exchanges = m_simulator.requests("/account/exchange/token/");
        QCOMPARE(exchanges.size(), 1);
        QCOMPARE(restfulToken(exchanges.at(0).toObject()), QString("link-token"));
        QCOMPARE(capture.linesContaining("ignores --urlrestful from a link: its origin " + elsewhere).size(), 1);
    }

    // A token option that reads as one only once decoded is still the token, and no log line shows it.
    void oddlyEncodedLinkTokenStaysOutOfTheLog_data()
    {
        QTest::addColumn<QString>("tokenOption");
        QTest::newRow("equals sign encoded twice") << "--token%253Dodd-s3cr3t";
        QTest::newRow("key letter encoded twice") << "--%2574oken%253Dodd-s3cr3t";
        QTest::newRow("key in capitals, encoded") << "--%2541uth%2554oken%3Dodd-s3cr3t";
        QTest::newRow("without dashes") << "token%3Dodd-s3cr3t";
        QTest::newRow("value with encoded dashes") << "--token%3Dodd-s3%252D%252Dcr3t";
    }

    void oddlyEncodedLinkTokenStaysOutOfTheLog()
    {
        QFETCH(QString, tokenOption);
        ZmTest::LogCapture capture;
        sendLink(QString("zmquillo://join?--urlrestful%3D%1%20--uid%3D7%20--authuserid%3D7%20")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(m_simulator.baseUrl()))) +
                 tokenOption);
        const QJsonArray exchanges = m_simulator.requests("/account/exchange/token/");
        QCOMPARE(exchanges.size(), 1);
        QVERIFY(restfulToken(exchanges.at(0).toObject()).startsWith("odd-s3"));
        QVERIFY(capture.text().contains("open url params - "));
        QVERIFY2(!capture.text().contains("cr3t"), qPrintable(capture.text()));
    }

    // A link that starts no lesson shows the main window; one with an unknown class kind posts nothing.
    void linkStatuses_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QList<int>>("statuses");
        QTest::newRow("no options") << "zmquillo://open" << QList<int>{1};
        QTest::newRow("replay of a small class")
            << "zmquillo://x?--apptype=playback --teachtype=2 --accounttype=1" << QList<int>{7};
        QTest::newRow("lesson of an unknown kind: nothing")
            << "zmquillo://x?--apptype=joinclass --teachtype=9 --accounttype=1" << QList<int>{};
    }

    void linkStatuses()
    {
        QFETCH(QString, link);
        sendLink(link);
        ZmTest::letTimersFire(20);
        QCoreApplication::sendPostedEvents();
        QTEST(m_recorder.statuses, "statuses");
    }

    void otherEventsPassThrough()
    {
        QObject target;
        QEvent event(QEvent::User);
        QVERIFY(!ZmApplication::instance()->eventFilter(&target, &event));
    }
};

int main(int argc, char** argv)
{
    ZmTest::prepareEnvironment(true);
    ZmApplication app(buildArgumentList(argc, argv));
    TestZmApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zmapplication.moc"
