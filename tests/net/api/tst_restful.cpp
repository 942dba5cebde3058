#include "net/api/ZmNetAPI.h"

#include "app/AppGlobalData.h"
#include "app/ProgramFiles.h"
#include "app/SystemInfo.h"
#include "app/TaskLessonContext.h"
#include "app/UrlConfig.h"
#include "app/tasks/TaskFramework.h"
#include "app/tasks/TaskProperties.h"
#include "net/api/ApiCommonParams.h"
#include "net/api/GetSmallClassInfoTask.h"
#include "net/api/LessonResponseParser.h"
#include "net/api/RequestSign.h"
#include "net/api/RestfulRequest.h"

#include "LogCapture.h"
#include "Simulator.h"
#include "WaitUntil.h"
#include "ZmTestMain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

using ZmTest::Simulator;
using Pairs = QList<QPair<QString, QString>>;

Q_DECLARE_METATYPE(ApiParamList)
Q_DECLARE_METATYPE(Pairs)

namespace {

constexpr char kReportPath[] = "/classroom/monitor/period/device/report/callback";

// The calls, by name, so that data rows can name them.
enum class Call
{
    ExchangeToken,
    LessonDirect,
    LessonTask,
    PublicResources,
    CourseZip,
    DeviceList,
};

const QStringList kCommonKeys{"c", "v", "p", "a", "t", "userId", "token", "s"};

// The header names of a logged request that belong to the call (its pairs and Content-Type), in wire order.
QStringList callHeaderNames(const QJsonObject& entry, const QStringList& known)
{
    QStringList names;
    for (const QJsonValue& header : entry.value("headers").toArray()) {
        const QString name = header.toArray().at(0).toString();
        if (known.contains(name) || name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            names << name;
    }
    return names;
}

QByteArray fixtureBytes(const QString& name, const QString& base)
{
    QFile file(ZmTest::sourceDir() + "/tests/sim/fixtures/restful/" + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString socketBase = base;
    socketBase.replace(0, 4, "ws");
    return file.readAll().replace("{{base}}", base.toUtf8()).replace("{{ws_base}}", socketBase.toUtf8());
}

bool waitForEnd(QTaskItem* task)
{
    return ZmTest::waitUntil([task] { return (task->state() & TaskState_EndedMask) != 0; });
}

} // namespace

class TestRestful : public QObject
{
    Q_OBJECT

private:
    Simulator m_sim;

    ZmNetAPI* api() { return ZmNetAPI::instance(); }

    int programJson(const QString& path, const QJsonValue& json, int status = 200, const QString& method = "GET")
    {
        return m_sim.program(QJsonObject{{"method", method}, {"path", path}, {"json", json}, {"status", status}});
    }

    QJsonArray reports() { return m_sim.requests(kReportPath); }

    // Runs GetSmallClassInfoTask for base on an asynchronous task until it ends; its state and "Response".
    // With a lesson context, the task carries it.
    TaskState runLessonTask(const QString& base, QVariant* response = nullptr, const LessonContext* lesson = nullptr)
    {
        QTaskItem* task = createAsyncTask([base](QTaskItem* self) {
            GetSmallClassInfoTask(self, base, "0f1e2d3c4b5a69788796a5b4c3d2e1f0", "1718000000");
        });
        if (lesson && !isSentinelTask(task))
            setTaskLessonContext(task, *lesson);
        if (isSentinelTask(task) || task->launch() != 0)
            return TaskState_Initial;
        const bool ended = waitForEnd(task);
        const TaskState state = ended ? task->state() : TaskState_Running;
        if (response)
            *response = task->property(QLatin1String(TaskProperty_Response));
        releaseTask(task);
        return state;
    }

    // Makes one call with the test's standard arguments; its result.
    int makeCall(Call call)
    {
        QString token;
        PublicResourcesInfo resources;
        QVariantMap course;
        QStringList cameras, microphones, speakers;
        switch (call) {
        case Call::ExchangeToken:
            return api()->ExchangeToken_RESTful(1, "100234", "login-token", 6, token);
        case Call::LessonDirect:
            return api()->GetSmallClassInfo("7788", "100234", "tok");
        case Call::LessonTask:
            return runLessonTask(m_sim.baseUrl()) == TaskState_Succeeded ? 0 : -1;
        case Call::PublicResources:
            return api()->getPublicResources("20240101", resources);
        case Call::CourseZip:
            return api()->getLessonCourseZip("880213", "100234", "tok", course);
        case Call::DeviceList:
            return api()->getUnavailableDevices("100234", "tok", cameras, microphones, speakers);
        }
        return -100;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
        initTaskFramework();
    }

    void init()
    {
        QVERIFY(m_sim.reset());
        AppGlobalData* data = AppGlobalData::instance();
        data->launch = LaunchInfo();
        data->launch.userId = "100234";
        data->launch.token = "launch-token";
        data->launch.accountType = 1;
        data->lesson = LessonInfo();
        data->lesson.periodId = "7788";
        data->clearUsers();
        m_sim.pointUrlConfig();
    }
    void baseKeepsSchemeHostAndPort_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("base");
        QTest::newRow("port, path, query, fragment") << "https://api.example.com:8443/v2/rest?x=1#top"
                                                     << "https://api.example.com:8443";
        QTest::newRow("user information dropped") << "http://user:secret@127.0.0.1:8080/a"
                                                  << "http://127.0.0.1:8080";
        QTest::newRow("IPv6 host") << "http://[::1]:9000/x"
                                   << "http://[::1]:9000";
        QTest::newRow("no port") << "https://api.example.com/"
                                 << "https://api.example.com";
        QTest::newRow("case of scheme and host") << "HTTP://API.Example.COM/Path"
                                                 << "http://api.example.com";
        QTest::newRow("empty") << ""
                               << "://";
        QTest::newRow("no scheme") << "api.example.com/rest"
                                   << "://";
    }

    void baseKeepsSchemeHostAndPort()
    {
        QFETCH(QString, configured);
        QFETCH(QString, base);
        QCOMPARE(ApiCommonParams::restfulBase(configured), base);
    }

    void remarkNamesTheFixedSegments_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("remark");
        QTest::newRow("token") << "/account/exchange/token/?realPlatform=%1"
                               << "RESTful=account_exchange_token";
        QTest::newRow("lesson") << "/classroom/lesson/%1"
                                << "RESTful=classroom_lesson";
        QTest::newRow("resources") << "/configs/public/resources?webVersion=%1"
                                   << "RESTful=configs_public_resources";
        QTest::newRow("course") << "/material/lesson/course/zip?lessonId=%1"
                                << "RESTful=material_lesson_course_zip";
        QTest::newRow("devices") << "/configs/public/device/unSupport/list"
                                 << "RESTful=configs_public_device_unSupport_list";
    }

    void remarkNamesTheFixedSegments()
    {
        QFETCH(QString, path);
        QFETCH(QString, remark);
        QCOMPARE(Restful::remarkForPath(path), remark);
    }

    void encodesOutsideValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain id") << "20240611093"
                                  << "20240611093";
        QTest::newRow("unreserved kept") << "a-b.c_d~e"
                                         << "a-b.c_d~e";
        QTest::newRow("slash and dots cannot climb") << "../../admin"
                                                     << "..%2F..%2Fadmin";
        QTest::newRow("query cannot grow") << "1.6.0&debug=1#x"
                                           << "1.6.0%26debug%3D1%23x";
        QTest::newRow("blank and non-ASCII") << QString::fromUtf8("a b é") << "a%20b%20%C3%A9";
        QTest::newRow("line break") << "1\r\nX: y"
                                    << "1%0D%0AX%3A%20y";
    }

    void encodesOutsideValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        QCOMPARE(Restful::encoded(value), encoded);
    }

    void headerPairsInWireOrder()
    {
        Restful::CommonValues common;
        common.version = "1.5.7";
        common.p = "1";
        common.paramA = 0;
        common.time = 1718000000;
        common.userId = "100234";
        common.token = "tok";
        const ApiParamList own{{"realPlatform", "6"}};
        const ApiParamList pairs = Restful::headerPairs(own, common, {{"systemVersion", "Linux 6.1"}});

        QStringList keys;
        for (const auto& pair : pairs)
            keys << pair.first;
        QCOMPARE(keys, QStringList({"realPlatform", "c", "v", "p", "a", "t", "userId", "token", "s", "systemVersion"}));
        const ApiParamList signedPairs = pairs.mid(0, 8);
        QCOMPARE(pairs.at(8).second, makeRequestSign(signedPairs, requestSignAlphabet()));
        QCOMPARE(pairs.at(1).second, QString("1"));
        QCOMPARE(pairs.at(3).second, QString("1"));
        QCOMPARE(pairs.at(4).second, QString("0"));
        QCOMPARE(pairs.at(5).second, QString("1718000000"));

        // The unsigned pair does not change "s".
        const ApiParamList other = Restful::headerPairs(own, common, {{"systemVersion", "Other 1.0"}});
        QCOMPARE(other.at(8).second, pairs.at(8).second);
        // The same values give the same signature.
        QCOMPARE(Restful::headerPairs(own, common, {}), pairs.mid(0, 9));
    }

    void readsReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("tagCode");
        QTest::addColumn<bool>("hasData");
        QTest::newRow("accepted") << QByteArray(R"({"success":true,"code":"0","data":"x"})") << true << "0"
                                  << "" << true;
        QTest::newRow("success as text is not true") << QByteArray(R"({"success":"true","code":"0"})") << false << "0"
                                                     << "" << false;
        QTest::newRow("success 1 is not true") << QByteArray(R"({"success":1})") << false << ""
                                               << "" << false;
        QTest::newRow("numeric codes keep every digit")
            << QByteArray(R"({"success":false,"code":12345678,"TagCode":0})") << false << "12345678"
            << "0" << false;
        QTest::newRow("data null is there") << QByteArray(R"({"data":null})") << false << ""
                                            << "" << true;
        QTest::newRow("not JSON") << QByteArray("Bad Gateway") << false << ""
                                  << "" << false;
        QTest::newRow("JSON array") << QByteArray(R"([{"success":true}])") << false << ""
                                    << "" << false;
    }

    void readsReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, code);
        QFETCH(QString, tagCode);
        QFETCH(bool, hasData);
        const Restful::Reply reply = Restful::readReply(body);
        QCOMPARE(reply.success, success);
        QCOMPARE(reply.code, code);
        QCOMPARE(reply.tagCode, tagCode);
        QCOMPARE(reply.hasData, hasData);
    }

    void judgesCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("result");
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("1003") << "1003" << 1003;
        QTest::newRow("negative") << "-7" << -7;
        QTest::newRow("empty") << "" << -2;
        QTest::newRow("words") << "E_TOKEN" << -2;
        QTest::newRow("beyond 32 bits") << "99999999999" << -2;
    }

    void judgesCodes()
    {
        QFETCH(QString, code);
        QFETCH(int, result);
        QCOMPARE(Restful::codeResult(code), result);
    }

    // Every call sends its own pairs, the common pairs and "s" (then systemVersion where it has one) as header
    // lines after Content-Type, signed as the service checks them.
    void headerLinesOnTheWire_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("own");
        QTest::addColumn<bool>("systemVersion");
        QTest::addColumn<QString>("p");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("token");

        QTest::newRow("token exchange") << int(Call::ExchangeToken) << "/account/exchange/token/"
                                        << "realPlatform=6" << QStringList{"realPlatform"} << false << "1"
                                        << "100234"
                                        << "login-token";
        QTest::newRow("lesson") << int(Call::LessonDirect) << "/classroom/lesson/7788"
                                << "" << QStringList{} << false << "6"
                                << "100234"
                                << "tok";
        QTest::newRow("lesson task")
            << int(Call::LessonTask) << "/classroom/lesson/7788"
            << "client-request-hex=0f1e2d3c4b5a69788796a5b4c3d2e1f0&client-time-stamp=1718000000"
            << QStringList{"client-request-hex", "client-time-stamp"} << false << "6"
            << "100234"
            << "launch-token";
        QTest::newRow("public resources") << int(Call::PublicResources) << "/configs/public/resources"
                                          << "webVersion=20240101" << QStringList{"webVersion"} << true << "6"
                                          << "100234"
                                          << "launch-token";
        QTest::newRow("course package") << int(Call::CourseZip) << "/material/lesson/course/zip"
                                        << "lessonId=880213" << QStringList{"lessonId"} << false << "6"
                                        << "100234"
                                        << "tok";
        QTest::newRow("unsupported devices") << int(Call::DeviceList) << "/configs/public/device/unSupport/list"
                                             << "" << QStringList{} << true << "6"
                                             << "100234"
                                             << "tok";
    }

    void headerLinesOnTheWire()
    {
        QFETCH(int, call);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QStringList, own);
        QFETCH(bool, systemVersion);
        QFETCH(QString, p);
        QFETCH(QString, userId);
        QFETCH(QString, token);

        QCOMPARE(makeCall(Call(call)), 0);
        const QJsonArray logged = m_sim.requests();
        QCOMPARE(logged.size(), 1);
        const QJsonObject entry = logged.at(0).toObject();
        QCOMPARE(entry.value("method").toString(), QString("GET"));
        QCOMPARE(entry.value("path").toString(), path);
        QCOMPARE(entry.value("query").toString(), query);

        QStringList expected = QStringList{"Content-Type"} + own + kCommonKeys;
        if (systemVersion)
            expected << "systemVersion";
        QCOMPARE(callHeaderNames(entry, expected), expected);
        QCOMPARE(Simulator::headerOf(entry, "Content-Type"), QString("application/json"));
        QVERIFY2(entry.value("sign_ok").toBool(), qPrintable(entry.value("sign_expected").toString()));
        QCOMPARE(entry.value("own_missing").toArray().size(), 0);
        QCOMPARE(entry.value("sign_missing").toArray().size(), 0);

        const Pairs pairs = Simulator::pairsOf(entry.value("params"));
        const Pairs common = pairs.mid(own.size(), 7);
        QCOMPARE(common.at(0), qMakePair(QString("c"), QString("1")));
        QCOMPARE(common.at(1), qMakePair(QString("v"), getExeFileVersion(3)));
        QCOMPARE(common.at(2), qMakePair(QString("p"), p));
        QCOMPARE(common.at(3), qMakePair(QString("a"), QString("0")));
        const qint64 sent = common.at(4).second.toLongLong();
        QVERIFY(qAbs(sent - QDateTime::currentSecsSinceEpoch()) <= 5);
        QCOMPARE(common.at(5), qMakePair(QString("userId"), userId));
        QCOMPARE(common.at(6), qMakePair(QString("token"), token));
        QCOMPARE(entry.value("system_version").toString(), systemVersion ? getOsName() : QString());
        QCOMPARE(reports().size(), 0);
    }

    // The direct calls go to scheme://host:port of the configured address; the task keeps its base whole.
    void baseAddresses()
    {
        UrlConfig::instance()->restful = m_sim.baseUrl() + "/gateway/v2?x=1";
        QCOMPARE(api()->GetSmallClassInfo("7788", "100234", "tok"), 0);
        QCOMPARE(m_sim.requests().at(0).toObject().value("path").toString(), QString("/classroom/lesson/7788"));
        AppGlobalData::instance()->lesson.periodId = "7788"; // the reply replaced it

        QVERIFY(m_sim.clearRequests());
        QCOMPARE(runLessonTask(m_sim.baseUrl() + "/gateway"), TaskState_Failed); // nothing is served there
        const QJsonArray logged = m_sim.requests();
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged.at(0).toObject().value("path").toString(), QString("/gateway/classroom/lesson/7788"));
    }

    // Ids and versions from outside cannot change the path or add parameters; the signed pairs carry them
    // as they are.
    void outsideValuesAreEncoded()
    {
        QCOMPARE(api()->GetSmallClassInfo("12/../34 x", "100234", "tok"), 0);
        AppGlobalData::instance()->lesson.periodId = "12/../34 x";
        QVariant response;
        QCOMPARE(runLessonTask(m_sim.baseUrl(), &response), TaskState_Succeeded);
        const QJsonArray lessons = m_sim.requests("/classroom/lesson/");
        QCOMPARE(lessons.size(), 2);
        for (const QJsonValue& value : lessons) {
            const QJsonObject entry = value.toObject();
            QVERIFY(entry.value("raw_path").toString().startsWith("/classroom/lesson/12%2F..%2F34%20x"));
            QCOMPARE(entry.value("period_id").toString(), QString("12/../34 x"));
        }

        PublicResourcesInfo resources;
        QCOMPARE(api()->getPublicResources(QString::fromUtf8("1.6.0&debug=1#é"), resources), 0);
        QVariantMap course;
        QCOMPARE(api()->getLessonCourseZip("88?lessonId=1", "100234", "tok", course), 0);
        const QJsonObject resourcesEntry = m_sim.requests("/configs/public/resources").at(0).toObject();
        QCOMPARE(Simulator::pairsOf(resourcesEntry.value("query_params")),
                 Pairs({{"webVersion", QString::fromUtf8("1.6.0&debug=1#é")}}));
        QCOMPARE(Simulator::pairsOf(resourcesEntry.value("params")).at(0),
                 qMakePair(QString("webVersion"), QString::fromUtf8("1.6.0&debug=1#é")));
        QVERIFY(resourcesEntry.value("sign_ok").toBool());
        const QJsonObject courseEntry = m_sim.requests("/material/").at(0).toObject();
        QCOMPARE(Simulator::pairsOf(courseEntry.value("query_params")), Pairs({{"lessonId", "88?lessonId=1"}}));
    }

    // Refusals file one problem report (type 1, code -1) with the call's remark and description.
    void refusals_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("description");

        const QByteArray refused = R"({"success":false,"code":"401","TagCode":"5001","data":null})";
        QTest::newRow("token exchange") << int(Call::ExchangeToken) << "/account/exchange/token/" << refused << -2
                                        << "RESTful=account_exchange_token"
                                        << "ErrorCode =401";
        QTest::newRow("lesson") << int(Call::LessonDirect) << "/classroom/lesson/7788" << refused << -2
                                << "RESTful=classroom_lesson"
                                << "ErrorCode =401";
        QTest::newRow("public resources") << int(Call::PublicResources) << "/configs/public/resources" << refused << -2
                                          << "RESTful=configs_public_resources"
                                          << "ErrorCode =401";
        QTest::newRow("public resources: success as text")
            << int(Call::PublicResources) << "/configs/public/resources"
            << QByteArray(R"({"success":"true","code":"0","data":{}})") << -2 << "RESTful=configs_public_resources"
            << "ErrorCode =0";
        QTest::newRow("course package: code 1003")
            << int(Call::CourseZip) << "/material/lesson/course/zip"
            << QByteArray(R"({"success":true,"code":"1003","data":{"zipUrl":"x"}})") << 1003
            << "RESTful=material_lesson_course_zip"
            << "1003";
        QTest::newRow("course package: no code")
            << int(Call::CourseZip) << "/material/lesson/course/zip" << QByteArray(R"({"success":true,"data":{}})")
            << -2 << "RESTful=material_lesson_course_zip"
            << "-1";
        QTest::newRow("course package: code in words")
            << int(Call::CourseZip) << "/material/lesson/course/zip" << QByteArray(R"({"code":"E_AUTH"})") << -2
            << "RESTful=material_lesson_course_zip"
            << "E_AUTH";
        QTest::newRow("devices: TagCode 5001") << int(Call::DeviceList) << "/configs/public/device/unSupport/list"
                                               << refused << 5001 << "RESTful=configs_public_device_unSupport_list"
                                               << "5001";
        QTest::newRow("devices: body not JSON")
            << int(Call::DeviceList) << "/configs/public/device/unSupport/list" << QByteArray("<html>busy</html>") << -2
            << "RESTful=configs_public_device_unSupport_list"
            << "-1";
        QTest::newRow("lesson: body not JSON") << int(Call::LessonDirect) << "/classroom/lesson/7788"
                                               << QByteArray("Service Unavailable") << -2 << "RESTful=classroom_lesson"
                                               << "ErrorCode =";
    }

    void refusals()
    {
        QFETCH(int, call);
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        QFETCH(int, result);
        QFETCH(QString, remark);
        QFETCH(QString, description);

        Simulator::Route route;
        route.method = "GET";
        route.path = path;
        route.body = reply;
        QVERIFY(m_sim.program(route) > 0);
        AppGlobalData::instance()->lesson.lessonName = "kept";
        QCOMPARE(makeCall(Call(call)), result);

        const QJsonArray filed = reports();
        QCOMPARE(filed.size(), 1);
        const Pairs form = Simulator::pairsOf(filed.at(0).toObject().value("form"));
        QVERIFY(form.contains(qMakePair(QString("problemType"), QString("1"))));
        QVERIFY(form.contains(qMakePair(QString("errorCode"), QString("-1"))));
        QVERIFY(form.contains(qMakePair(QString("remark"), remark)));
        QVERIFY(form.contains(qMakePair(QString("errorDescription"), description)));
        // A refused lesson reply is not parsed.
        QCOMPARE(AppGlobalData::instance()->lesson.lessonName, QString("kept"));
    }

    // A failed request returns -1 and reports nothing.
    void failedRequests_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");
        for (const auto& row : {qMakePair(int(Call::ExchangeToken), QString("/account/exchange/token/")),
                                qMakePair(int(Call::LessonDirect), QString("/classroom/lesson/7788")),
                                qMakePair(int(Call::PublicResources), QString("/configs/public/resources")),
                                qMakePair(int(Call::CourseZip), QString("/material/lesson/course/zip")),
                                qMakePair(int(Call::DeviceList), QString("/configs/public/device/unSupport/list"))}) {
            QTest::addRow("%s, status 500", qPrintable(row.second)) << row.first << row.second << "reply" << 500;
            QTest::addRow("%s, closed", qPrintable(row.second)) << row.first << row.second << "close" << 0;
        }
    }

    void failedRequests()
    {
        QFETCH(int, call);
        QFETCH(QString, path);
        QFETCH(QString, action);
        QFETCH(int, status);
        QJsonObject route{{"method", "GET"}, {"path", path}, {"action", action}, {"body", "{\"success\":false}"}};
        if (status)
            route.insert("status", status);
        QVERIFY(m_sim.program(route) > 0);
        QCOMPARE(makeCall(Call(call)), -1);
        QCOMPARE(reports().size(), 0);
    }

    void exchangesTheToken()
    {
        QString token;
        QCOMPARE(api()->ExchangeToken_RESTful(1, "100234", "login-token", 6, token), 0);
        QCOMPARE(token, QString("eyJhbGciOiJIUzI1NiJ9.eyJ1aWQiOjEwMDIzNCwicGxhdCI6Nn0.c2ltdWxhdGVkLXNpZ25hdHVyZQ"));

        // "data" that is no text gives an empty token.
        QVERIFY(programJson("/account/exchange/token/", QJsonObject{{"success", true}, {"data", 12345}}) > 0);
        token = "earlier";
        QCOMPARE(api()->ExchangeToken_RESTful(1, "100234", "login-token", 6, token), 0);
        QCOMPARE(token, QString());
    }

    // At start-up there is no lesson yet: a refused exchange leaves the token empty (the caller passes an empty
    // text and stores what comes back) and files no report; the start goes on with the empty token.
    void refusedExchangeAtStartUp()
    {
        AppGlobalData* data = AppGlobalData::instance();
        data->lesson.periodId.clear();
        QVERIFY(programJson("/account/exchange/token/",
                            QJsonObject{{"success", false}, {"code", "401"}, {"data", "should-not-be-used"}}) > 0);
        QString exchanged;
        QCOMPARE(api()->ExchangeToken_RESTful(1, "100234", "login-token", 6, exchanged), -2);
        data->launch.token = exchanged;
        QCOMPARE(data->launch.token, QString());
        QCOMPARE(reports().size(), 0);
        QCOMPARE(m_sim.requests().size(), 1);
    }

    void loadsTheLesson()
    {
        AppGlobalData* data = AppGlobalData::instance();
        UserInfo old;
        old.userId = "4";
        data->addUser(old);
        QCOMPARE(api()->GetSmallClassInfo("7788", "100234", "tok"), 0);
        QCOMPARE(data->lesson.periodId, QString("20240611093"));
        QCOMPARE(data->lesson.lessonId, QString("880213"));
        QCOMPARE(data->teacher.userId, QString("300451"));
        QCOMPARE(data->memberMap()->size(), 3);
        QString socketBase = m_sim.baseUrl();
        socketBase.replace(0, 4, "ws");
        QCOMPARE(UrlConfig::instance()->webSocket, socketBase + "/class/ws");

        // A reply that says success but carries nothing still counts, and empties the records.
        QVERIFY(programJson("/classroom/lesson/7788", QJsonObject{{"success", true}}) > 0);
        QCOMPARE(api()->GetSmallClassInfo("7788", "100234", "tok"), 0);
        QCOMPARE(data->lesson.periodId, QString("0"));
        QCOMPARE(data->memberMap()->size(), 0);
        QCOMPARE(UrlConfig::instance()->webSocket, QString());
    }

    void lessonTaskLeavesTheReply()
    {
        QVariant response;
        QCOMPARE(runLessonTask(m_sim.baseUrl(), &response), TaskState_Succeeded);
        QCOMPARE(response.userType(), int(QMetaType::QByteArray));
        QCOMPARE(response.toByteArray(), fixtureBytes("lesson.json", m_sim.baseUrl()));
        // The step hands it to the parser.
        QVERIFY(parseLessonResponseProperty(response));
        QCOMPARE(AppGlobalData::instance()->lesson.periodId, QString("20240611093"));
        QCOMPARE(reports().size(), 0);
    }

    // A task reads the lesson context its creator stored, not the records as they are when it runs.
    void lessonTaskUsesItsOwnLessonContext()
    {
        LaunchInfo launch;
        launch.userId = "200300";
        launch.token = "task-token";
        launch.paramA = 9;
        LessonInfo lesson;
        lesson.periodId = "5566";
        const LessonContext context(launch, lesson);
        QVERIFY(programJson("/classroom/lesson/5566", QJsonObject{{"success", true}}) > 0);

        QCOMPARE(runLessonTask(m_sim.baseUrl(), nullptr, &context), TaskState_Succeeded);
        const QJsonArray logged = m_sim.requests();
        QCOMPARE(logged.size(), 1);
        const QJsonObject entry = logged.at(0).toObject();
        QCOMPARE(entry.value("path").toString(), QString("/classroom/lesson/5566"));
        const Pairs common = Simulator::pairsOf(entry.value("params")).mid(2, 7);
        QCOMPARE(common.at(3), qMakePair(QString("a"), QString("9")));
        QCOMPARE(common.at(5), qMakePair(QString("userId"), QString("200300")));
        QCOMPARE(common.at(6), qMakePair(QString("token"), QString("task-token")));
        QVERIFY(entry.value("sign_ok").toBool());
    }

    void lessonTaskFails_data()
    {
        QTest::addColumn<QJsonObject>("route");
        QTest::newRow("refused") << QJsonObject{{"json", QJsonObject{{"success", false}, {"code", "401"}}}};
        QTest::newRow("success as text") << QJsonObject{{"json", QJsonObject{{"success", "true"}}}};
        QTest::newRow("not JSON") << QJsonObject{{"body", "<html></html>"}};
        QTest::newRow("status 503") << QJsonObject{{"status", 503}, {"json", QJsonObject{{"success", true}}}};
        QTest::newRow("closed") << QJsonObject{{"action", "close"}};
    }

    void lessonTaskFails()
    {
        QFETCH(QJsonObject, route);
        route.insert("path", "/classroom/lesson/7788");
        QVERIFY(m_sim.program(route) > 0);
        QVariant response;
        QCOMPARE(runLessonTask(m_sim.baseUrl(), &response), TaskState_Failed);
        QVERIFY(!response.isValid());
        // No problem report from the task.
        QCOMPARE(reports().size(), 0);
    }

    void publicResources()
    {
        PublicResourcesInfo resources{{"other", "stays"}, {"latestVersion", "old"}};
        QCOMPARE(api()->getPublicResources("20240101", resources), 0);
        const QString base = m_sim.baseUrl();
        const PublicResourcesInfo expected{{"other", "stays"},
                                           {"checkResult", "1"},
                                           {"latestVersion", "1.6.0"},
                                           {"latestVersionURL", base + "/files/updates/ZmQuillo_Desktop_1.6.0.zip"},
                                           {"latestVersionDesc", QString::fromUtf8("1. 课堂更稳定\n2. 修复已知问题")},
                                           {"latestVersionURLEn", base + "/files/updates/ZmQuillo_Desktop_1.6.0.zip"},
                                           {"latestVersionDescEn", "1. More stable classes\n2. Known issues fixed"},
                                           {"web.checkResult", "2"},
                                           {"web.latestVersion", "20240605"},
                                           {"web.MD5", "9e107d9d372bb6826bd81d3542a419d6"},
                                           {"web.latestVersionURL", base + "/files/updates/offlineRes_20240605.zip"},
                                           {"web.latestVersionDesc", QString::fromUtf8("课件资源更新")},
                                           {"web.latestVersionURLEn", base + "/files/updates/offlineRes_20240605.zip"},
                                           {"web.latestVersionDescEn", "Courseware resources updated"}};
        QCOMPARE(resources, expected);
        QCOMPARE(AppGlobalData::instance()->launch.latestVersionName, QString("1.6.0"));

        // Missing records read as empty texts and status 0.
        QVERIFY(programJson("/configs/public/resources", QJsonObject{{"success", true}, {"data", "nothing"}}) > 0);
        QCOMPARE(api()->getPublicResources("20240101", resources), 0);
        QCOMPARE(resources.value("checkResult"), QString("0"));
        QCOMPARE(resources.value("web.MD5"), QString());
        QCOMPARE(resources.value("other"), QString("stays"));
        QCOMPARE(AppGlobalData::instance()->launch.latestVersionName, QString());

        // A refusal keeps the map as it was.
        QVERIFY(m_sim.clearRoutes());
        QVERIFY(programJson("/configs/public/resources", QJsonObject{{"success", false}, {"code", "500"}}) > 0);
        const PublicResourcesInfo before = resources;
        QCOMPARE(api()->getPublicResources("20240101", resources), -2);
        QCOMPARE(resources, before);
    }

    void coursePackage()
    {
        QVariantMap course{{"other", "stays"}};
        QCOMPARE(api()->getLessonCourseZip("880213", "100234", "tok", course), 0);
        QCOMPARE(course.value("zipUrl").toString(), m_sim.baseUrl() + "/files/lessons/880213.zip");
        QCOMPARE(course.value("md5").toString(), QString("5d41402abc4b2a76b9719d911017c592"));
        // "fileSize" fills zipSize, every digit kept; the reply's own "zipSize" is not read.
        QCOMPARE(course.value("zipSize").toString(), QString("48213377"));
        QCOMPARE(course.value("other").toString(), QString("stays"));

        // A numeric code 0 is accepted too; a refusal keeps the map.
        QVERIFY(programJson("/material/lesson/course/zip",
                            QJsonObject{{"code", 0}, {"data", QJsonObject{{"fileSize", 12345678901.0}}}}, 200) > 0);
        QCOMPARE(api()->getLessonCourseZip("880213", "100234", "tok", course), 0);
        QCOMPARE(course.value("zipSize").toString(), QString("12345678901"));
        QCOMPARE(course.value("zipUrl").toString(), QString());
        QVERIFY(m_sim.clearRoutes());
        QVERIFY(programJson("/material/lesson/course/zip", QJsonObject{{"code", "1003"}}) > 0);
        const QVariantMap before = course;
        QCOMPARE(api()->getLessonCourseZip("880213", "100234", "tok", course), 1003);
        QCOMPARE(course, before);
    }

    void unsupportedDeviceLists()
    {
        QStringList cameras{"EARLIER"}, microphones, speakers;
        QCOMPARE(api()->getUnavailableDevices("100234", "tok", cameras, microphones, speakers), 0);
        QCOMPARE(cameras, QStringList({"EARLIER", "OBS VIRTUAL CAMERA", "MANYCAM VIRTUAL WEBCAM", "XSPLIT VCAM"}));
        QCOMPARE(microphones, QStringList({"STEREO MIX", "CABLE OUTPUT"}));
        QCOMPARE(speakers, QStringList({"CABLE INPUT"}));

        // Without "data": success, nothing added.
        QVERIFY(programJson("/configs/public/device/unSupport/list", QJsonObject{{"TagCode", "0"}}) > 0);
        QStringList none1, none2, none3;
        QCOMPARE(api()->getUnavailableDevices("100234", "tok", none1, none2, none3), 0);
        QVERIFY(none1.isEmpty() && none2.isEmpty() && none3.isEmpty());
    }

    // Secrets in replies stay out of the log.
    void secretsStayOutOfTheLog()
    {
        ZmTest::LogCapture capture;
        QString token;
        QCOMPARE(api()->ExchangeToken_RESTful(1, "100234", "login-token", 6, token), 0);
        QCOMPARE(api()->GetSmallClassInfo("7788", "100234", "tok"), 0);
        const QString all = capture.text();
        QVERIFY(all.contains("Call RESTful : " + m_sim.baseUrl() + "/account/exchange/token/?realPlatform=6"));
        QVERIFY(all.contains("Call RESTful : " + m_sim.baseUrl() + "/classroom/lesson/7788"));
        QVERIFY(!token.isEmpty());
        QVERIFY(!all.contains(token));
        QVERIFY(!all.contains("006a1b2c3d4e5f60718293a4b5c6d7e8f9"));
        QVERIFY(all.contains("Ms. Clara Whitfield"));
    }

    // Signed download addresses reach the log with their signatures and tokens masked.
    void signedAddressesStayOutOfTheLog()
    {
        const QString signedQuery = "?Expires=1700000000&OSSAccessKeyId=STS.id&Signature=SIG-VALUE%3D"
                                    "&security-token=TOKEN-VALUE";
        const QString address = m_sim.url("/updates/get/web/missing.zip") + signedQuery;
        const QJsonObject version{
            {"versionStatus", 2}, {"versionName", "2.0"}, {"versionUrl", address}, {"versionUrlEn", address}};
        QVERIFY(programJson("/configs/public/resources",
                            QJsonObject{{"success", true}, {"data", QJsonObject{{"app", version}, {"web", version}}}}) >
                0);
        PublicResourcesInfo resources;
        ZmTest::LogCapture capture;
        QCOMPARE(api()->getPublicResources("20240101", resources), 0);
        const QString all = capture.text();
        QCOMPARE(resources.value("web.latestVersionURLEn"), address);
        QVERIFY(all.contains("Signature=***"));
        QVERIFY2(!all.contains("SIG-VALUE") && !all.contains("TOKEN-VALUE"), qPrintable(all));
    }
};

ZM_TEST_MAIN_CORE(TestRestful)
#include "tst_restful.moc"
