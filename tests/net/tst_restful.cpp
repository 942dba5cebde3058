#include "net/RequestSign.h"
#include "net/RestfulRequest.h"

#include "ZmTestMain.h"

Q_DECLARE_METATYPE(ApiParamList)

class TestRestful : public QObject
{
    Q_OBJECT

private slots:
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
        QCOMPARE(Restful::baseAddress(configured), base);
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
};

ZM_TEST_MAIN_CORE(TestRestful)
#include "tst_restful.moc"
