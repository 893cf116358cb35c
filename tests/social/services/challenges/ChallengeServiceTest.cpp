// Challenges: every request of the two services, the replies' fields, the
// result text's "%@", and the record kept in a file.
#include <fstream>

#include "Foundation/NSData.h"
#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeDefinitionService.h"
#include "OFChallengeDefinitionStats.h"
#include "OFChallengeService.h"
#include "OFChallengeToUser.h"
#include "OFCompressableData.h"
#include "OFXmlElement.h"
#include "ServiceFixture.h"

namespace {

// Tests the challenge service and the challenge definition service against the test server, and
// their XML and file reading without it. The fixture starts both around each test. The request
// tests make a call, wait for the caller object to hear the outcome, then compare the server's log
// and the issued actions with what was expected. The reading tests pass text through a service's
// resource map and check the objects that come out, and the last test writes a record to a file
// and reads it back.
class ChallengeServiceTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        // This is set on the class and not on an object, so a value left by earlier code could
        // reach these tests. Setting it each time gives the sending test a known start.
        OFCompressableData::setDisableCompression(false);
        OFChallengeService::initializeService();
        OFChallengeDefinitionService::initializeService();
    }
    // Both services stop before the base fixture goes, the reverse of SetUp.
    void TearDown() override {
        OFChallengeService::shutdownService();
        OFChallengeDefinitionService::shutdownService();
        ServiceFixture::TearDown();
    }
};

using P = SocialTestServer::Params;

// Reads a resource list with the map of the given service. Challenge records need the challenge
// service and statistics the definition service; elements nested inside a record are resolved in
// the same pass.
OFPaginatedSeries* challengeReadWith(OFService* service, const std::string& xml) {
    return OFResource::resourcesFromXml(OFXmlElement::wellFormedElementFromData(xml.data(), xml.size()),
                                        service->knownResources());
}

// Covers the requests that can be described by one table row. Sending a challenge has a test of
// its own, because its data travels as a blob that needs checking byte by byte.
TEST_F(ChallengeServiceTest, EveryRequestSendsItsPathParametersTypeAndNotice) {
    using S = OFChallengeService;
    using D = OFChallengeDefinitionService;
    const std::string dl = "Downloaded Challenge Information", dling = "Downloading Challenge Information";
    // Watch what an empty argument does, as it differs by call. For the recipients of a challenge
    // and for statistics, an empty application id becomes the local "app-7"; for the history of a
    // type, the parameter is left out. Empty user ids are left out too. Both pending calls also
    // send mark_as_viewed. A result of 1 is sent as "win", while 0 sends the result text alone,
    // with no result parameter.
    checkRequests({
        {"sent", [](ServiceCaller* c) { S::getSentChallengesForLocalUserAndLocalApplication(2, c->onSuccess(), c->onFailure()); },
         "GET", "/challenges.xml", P{{"page", "2"}}, 2, dl},
        {"completed", [](ServiceCaller* c) { S::getCompletedChallengesForLocalUserAndLocalApplication(1, c->onSuccess(), c->onFailure()); },
         "GET", "/challenges_users.xml", P{{"complete", "1"}, {"page", "1"}}, 2, dl},
        {"pending, all fields", [](ServiceCaller* c) { S::getPendingChallengesForLocalUserAndApplication("app-9", 3, "u5", c->onSuccess(), c->onFailure()); },
         "GET", "/challenges_users.xml",
         P{{"incomplete", "1"}, {"page", "3"}, {"mark_as_viewed", "1"}, {"client_application_id", "app-9"}, {"compared_user_id", "u5"}}, 2, dl},
        {"pending, local", [](ServiceCaller* c) { S::getPendingChallengesForLocalUserAndLocalApplication(1, c->onSuccess(), c->onFailure()); },
         "GET", "/challenges_users.xml", P{{"incomplete", "1"}, {"page", "1"}, {"mark_as_viewed", "1"}}, 2, dl},
        {"who received, own app", [](ServiceCaller* c) { S::getUsersWhoReceivedChallengeWithId("c1", "", 1, c->onSuccess(), c->onFailure()); },
         "GET", "/challenges_users.xml", P{{"challenge_id", "c1"}, {"client_application_id", "app-7"}, {"page", "1"}}, 0, ""},
        {"users to challenge", [](ServiceCaller* c) { S::getUsersToChallenge("u3", 4, c->onSuccess(), c->onFailure()); },
         "GET", "/users.xml",
         P{{"page", "4"}, {"user_id", "me"}, {"scope", "people-of-interest"}, {"with_client_application", "app-7"},
           {"not_sectioned", "yes"}, {"challenger_user_id", "u3"}}, 2, "Downloaded Friends"},
        {"users to challenge, no challenger", [](ServiceCaller* c) { S::getUsersToChallenge("", 1, c->onSuccess(), c->onFailure()); },
         "GET", "/users.xml",
         P{{"page", "1"}, {"user_id", "me"}, {"scope", "people-of-interest"}, {"with_client_application", "app-7"}, {"not_sectioned", "yes"}}, 2, "Downloaded Friends"},
        {"history of a type", [](ServiceCaller* c) { S::getChallengeHistoryForType("d1", "app-9", 2, "u2", c->onSuccess(), c->onFailure()); },
         "GET", "/challenges_users.xml",
         P{{"history", "1"}, {"page", "2"}, {"challenge_definition_id", "d1"}, {"client_application_id", "app-9"}, {"compared_user_id", "u2"}}, 2, dling},
        {"history of a type, nothing optional", [](ServiceCaller* c) { S::getChallengeHistoryForType("d1", "", 1, "", c->onSuccess(), c->onFailure()); },
         "GET", "/challenges_users.xml", P{{"history", "1"}, {"page", "1"}, {"challenge_definition_id", "d1"}}, 2, dling},
        {"history of all", [](ServiceCaller* c) { S::getChallengeHistoryAcrossAllTypes(5, c->onSuccess(), c->onFailure()); },
         "GET", "/challenges_users.xml", P{{"history", "1"}, {"page", "5"}}, 2, dling},
        {"one record", [](ServiceCaller* c) { S::getChallengeToUserWithId("cu9", c->onSuccess(), c->onFailure()); },
         "GET", "/challenges_users/cu9.xml", P{}, 0, ""},
        {"reject", [](ServiceCaller* c) { S::rejectChallenge("cu9", c->onSuccess(), c->onFailure()); },
         "POST", "/challenges_users/cu9/update.xml", P{{"challenges_user[ignored]", "1"}}, 2, "Rejected Challenge"},
        {"submit a win", [](ServiceCaller* c) { S::submitChallengeResult("cu9", 1, "I won & more", c->onSuccess(), c->onFailure()); },
         "POST", "/challenges_users/cu9/update.xml",
         P{{"challenges_user[result_text]", "I won & more"}, {"challenges_user[result]", "win"}}, 2, "Submitted Challenge"},
        {"submit result 0", [](ServiceCaller* c) { S::submitChallengeResult("cu9", 0, "unfinished", c->onSuccess(), c->onFailure()); },
         "POST", "/challenges_users/cu9/update.xml", P{{"challenges_user[result_text]", "unfinished"}}, 2, "Submitted Challenge"},
        {"definitions", [](ServiceCaller* c) { D::getIndex(c->onSuccess(), c->onFailure()); },
         "GET", "/challenge_definitions.xml", P{}, 0, ""},
        {"one definition", [](ServiceCaller* c) { D::getChallengeDefinitionWithId("d4", c->onSuccess(), c->onFailure()); },
         "GET", "/challenge_definitions/d4.xml", P{}, 0, ""},
        {"one definition, the caller telling a failure", [](ServiceCaller* c) { D::getChallengeDefinitionWithId("d4", c->onSuccess(), c->onFailure(), true); },
         "GET", "/challenge_definitions/d4.xml", P{}, 0, "", true},
        {"stats, own app", [](ServiceCaller* c) { D::getChallengeDefinitionStatsForLocalUser(2, "", "", c->onSuccess(), c->onFailure()); },
         "GET", "/challenge_definitions.xml",
         P{{"challenge_definition_stats", "1"}, {"per_page", "20"}, {"page", "2"}, {"client_application_id", "app-7"}}, 2, dling},
        {"stats, compared", [](ServiceCaller* c) { D::getChallengeDefinitionStatsForLocalUser(1, "app-9", "u2", c->onSuccess(), c->onFailure()); },
         "GET", "/challenge_definitions.xml",
         P{{"challenge_definition_stats", "1"}, {"per_page", "20"}, {"page", "1"}, {"client_application_id", "app-9"}, {"compared_user_id", "u2"}}, 2, dling},
    });
}

TEST_F(ChallengeServiceTest, SendingCarriesTheSerializedDataAndOnlyTheFieldsGiven) {
    // 4000 equal characters make a body that compresses well and is easy to compare after the
    // round trip.
    const std::string game(4000, 'g');
    NSData* data = NSData::dataWithBytes(game.data(), game.size());
    // The two empty strings are the message and the id of the record being answered; the second
    // send below fills both in.
    OFChallengeService::sendChallenge("d1", "Beat 300 m", data, "", "hidden", {"2", "3"}, "", caller_->onSuccess(),
                                      caller_->onFailure());
    // The reply arrives while the loop spins. ended() counts either outcome, so the success count
    // has to be checked separately afterwards.
    ASSERT_TRUE(spinUntil([&] { return caller_->ended() > 0; }));
    EXPECT_EQ(caller_->successes, 1);
    auto log = server_.requestsTo("/challenges.xml");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    P own = ownParameters(log[0]);
    // Five single fields and one entry for each of the two recipients make 7. The exact count also
    // proves that no further field was sent, and it guards the indexes below.
    ASSERT_EQ(own.size(), 7u);
    EXPECT_EQ(own[0], (std::pair<std::string, std::string>{"challenge_hidden_text", "hidden"}));
    EXPECT_EQ(own[1], (std::pair<std::string, std::string>{"challenger_id", "me"}));
    EXPECT_EQ(own[2], (std::pair<std::string, std::string>{"challenge_description", "Beat 300 m"}));
    EXPECT_EQ(own[3], (std::pair<std::string, std::string>{"challenge_definition_id", "d1"}));
    // Only the name is compared here; the bytes themselves are taken from the blob bodies further
    // down.
    EXPECT_EQ(own[4].first, "challenge_user_data") << "no message and no answered record: neither is sent";
    // Each recipient is sent under the same repeated name, in the order given, and not as one
    // joined list.
    EXPECT_EQ(own[5], (std::pair<std::string, std::string>{"challenge_user_ids[]", "2"}));
    EXPECT_EQ(own[6], (std::pair<std::string, std::string>{"challenge_user_ids[]", "3"}));
    ASSERT_EQ(log[0].blobBodies.size(), 1u);
    const std::string& sent = log[0].blobBodies[0].second;
    // Checks just the first eight bytes of the serialized form. The rest is proved by reading it
    // back below.
    EXPECT_EQ(sent.substr(0, 8), "ZARIRAR0");
    // Reads the uploaded bytes with the matching reader, so this fails if the writing and the
    // reading side drift apart.
    NSData* back = OFCompressableData::uncompressedDataFromSerializedData(NSData::dataWithBytes(sent.data(), sent.size()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->view(), game);
    auto issued = actions();
    ASSERT_EQ(issued.size(), 1u);
    EXPECT_EQ(issued[0].requestType, 1);
    EXPECT_EQ(issued[0].noticeText, "Challenge Sent");
    EXPECT_EQ(issued[0].noticeCategory, 3);
    EXPECT_EQ(issued[0].noticeType, 1);

    // Clears the request log only, so the next request to this path is at index 0 again. The list
    // of actions and the server's list of sent challenges keep growing, which is why both are
    // expected to hold 2 later.
    server_.clearLog();
    // A fresh caller is needed: caller_ has already ended, so waiting on it would return at once,
    // before the second reply.
    Ref<ServiceCaller> answer = NSCreate<ServiceCaller>();
    // The send screen tells a refusal itself: the request layer shows none.
    OFChallengeService::sendChallenge("d1", "Again", data, "go!", "", {"2"}, "cu1", answer->onSuccess(), answer->onFailure(),
                                      true);
    ASSERT_TRUE(spinUntil([&] { return answer->ended() > 0; }));
    ASSERT_EQ(actions().size(), 2u);
    EXPECT_EQ(actions()[1].requestType, 1);
    EXPECT_EQ(actions()[1].noticeText, "Challenge Sent");
    EXPECT_TRUE(actions()[1].callerTellsFailure);
    own = ownParameters(server_.requestsTo("/challenges.xml").at(0));
    // Makes sure indexes 4 and 5 exist before they are read.
    ASSERT_GE(own.size(), 7u);
    // Index 4 held the data in the first send. Now the answered record and the message come in
    // before it, still behind four other fields although the hidden text is empty this time.
    EXPECT_EQ(own[4], (std::pair<std::string, std::string>{"challenge_response_to_challenge_id", "cu1"}));
    EXPECT_EQ(own[5], (std::pair<std::string, std::string>{"challenge_user_message", "go!"}));
    EXPECT_EQ(server_.challengesSent().size(), 2u);
}

// A missing id gives a null request, yet the failure callback must still come, or a screen waiting
// for an outcome would wait forever. Each call has its own caller, so one failure cannot stand in
// for another.
TEST_F(ChallengeServiceTest, MissingIdsFailAtOnceWithoutARequest) {
    Ref<ServiceCaller> a = NSCreate<ServiceCaller>(), b = NSCreate<ServiceCaller>(), c = NSCreate<ServiceCaller>();
    EXPECT_EQ(OFChallengeService::submitChallengeResult("", 1, "x", a->onSuccess(), a->onFailure()), nullptr);
    EXPECT_EQ(OFChallengeService::sendChallenge("", "x", nullptr, "", "", {"2"}, "", b->onSuccess(), b->onFailure()), nullptr);
    EXPECT_EQ(OFChallengeDefinitionService::getChallengeDefinitionWithId("", c->onSuccess(), c->onFailure()), nullptr);
    // Waits for the failures instead of expecting them on return, so it holds whether they come
    // during the call or from the loop.
    ASSERT_TRUE(spinUntil([&] { return a->failures && b->failures && c->failures; }));
    // Leaves time for a stray request or a late success to show up; without it the empty log could
    // merely mean that nothing had arrived yet.
    spinFor(0.1);
    EXPECT_TRUE(server_.requestLog().empty());
    EXPECT_EQ(a->successes + b->successes + c->successes, 0);
}

TEST_F(ChallengeServiceTest, RepliesFillTheirFields) {
    // Four records, each with a different result text: a full one with nested user and challenge,
    // an unknown result with an empty completion time, one with no completion time, and one whose
    // text has no marker.
    const std::string xml =
        "<resources>"
        "<challenges_user><id>cu1</id><result>win</result><result_text>%@ beat %s</result_text><attempts>3</attempts>"
        "<completed_at>2026-01-02T03:04:05Z</completed_at><viewed>true</viewed>"
        "<user><id>2</id><name>Bob</name></user>"
        "<challenge><id>c1</id><description>Run</description><user_data_url>/empty.blob</user_data_url>"
        "<challenge_definition><id>d1</id><name>Sprint</name><multi_attempt>1</multi_attempt></challenge_definition>"
        "<user><id>1</id><name>Ann</name></user></challenge></challenges_user>"
        "<challenges_user><id>cu2</id><result>draw</result><completed_at></completed_at></challenges_user>"
        "<challenges_user><id>cu3</id><result>lose</result></challenges_user>"
        "<challenges_user><id>cu4</id><result>tie</result><result_text>no marker 100%</result_text></challenges_user>"
        "</resources>";
    OFPaginatedSeries* series = challengeReadWith(OFChallengeService::sharedInstance(), xml);
    ASSERT_TRUE(series);
    ASSERT_EQ(series->count(), 4u);
    // The first record is cast with a check, which proves the class the map chose; the later ones
    // use plain casts.
    auto* won = dynamic_cast<OFChallengeToUser*>(series->objectAtIndex(0));
    ASSERT_TRUE(won);
    EXPECT_EQ(won->result(), 1);
    EXPECT_EQ(won->attempts(), 3u);
    EXPECT_TRUE(won->isCompleted()) << "any completion time reads as completed";
    EXPECT_TRUE(won->hasBeenViewed());
    // The name put in is that of the record's own user, Bob, the recipient; Ann, inside the
    // challenge, is the challenger. The text comes from the server, so it must not be used as a
    // printf format: "%s" would then ask for an argument that is not there.
    EXPECT_EQ(won->formattedResultDescription(), "Bob beat %s") << "only %@ is replaced";
    ASSERT_TRUE(won->getChallenge());
    EXPECT_FALSE(won->getChallenge()->usesChallengeData()) << "/empty.blob holds no data";
    EXPECT_EQ(won->getChallenge()->getChallenger()->name(), "Ann");
    EXPECT_TRUE(won->getChallenge()->getChallengeDefinition()->multiAttempt());
    EXPECT_EQ(won->getChallenge()->getChallengeDefinition()->title(), "Sprint");

    // In numbers, "win" is 1, "lose" 2 and "tie" 3. The unknown "draw" in the first row stays at
    // 0, which is written as an empty string. Completion does not follow from the result: "lose"
    // and "tie" are set here, yet without a completion time neither record counts as completed. An
    // empty completed_at counts as none.
    struct Row {
        unsigned index;
        int result;
        const char* written;
        bool completed;
    } rows[] = {{1, 0, "", false}, {2, 2, "lose", false}, {3, 3, "tie", false}};
    for (const Row& r : rows) {
        auto* cu = static_cast<OFChallengeToUser*>(series->objectAtIndex(r.index));
        SCOPED_TRACE(cu->resourceId());
        EXPECT_EQ(cu->result(), r.result) << "unknown texts leave the result alone";
        EXPECT_EQ(cu->getResultAsString(), r.written);
        EXPECT_EQ(cu->isCompleted(), r.completed);
    }
    auto* tie = static_cast<OFChallengeToUser*>(series->objectAtIndex(3));
    // Without "%@" the text comes back unchanged: no name is put in front, and the lone "%" at the
    // end survives.
    EXPECT_EQ(tie->formattedResultDescription(), "no marker 100%");

    // The recipient named: Ann (a remote player) by name, the local player and nobody as "You".
    Ref<OFChallengeToUser> cu = NSCreate<OFChallengeToUser>();
    // No recipient has been set yet, and that alone must give "You" and not a crash or an empty
    // name.
    cu->setResultDescription("%@ beat %s");
    EXPECT_EQ(cu->formattedResultDescription(), "You beat %s");
    OFUser* ann = NSCreate<OFUser>();
    ann->setResourceId("42");
    ann->setName("Ann");
    cu->setRecipient(ann);
    EXPECT_EQ(cu->formattedResultDescription(), "Ann beat %s");
    // The invalid user is an object, not null, so it is a case apart from having no recipient;
    // both read as "You".
    OFUser* nobody = OFUser::invalidUser();
    cu->setRecipient(nobody);
    EXPECT_EQ(cu->formattedResultDescription(), "You beat %s");
    // The icon uses the same numbers as the result, so 2 is the lost one. A number outside the
    // known results, such as 7, gives an empty name.
    EXPECT_EQ(OFChallengeToUser::getChallengeResultIconName(2), "OFChallengeIconLost.png");
    EXPECT_EQ(OFChallengeToUser::getChallengeResultIconName(7), "");
}

TEST_F(ChallengeServiceTest, StatisticsReadComparisonOnlyWhenGiven) {
    // The three entries differ in the compared fields: none at all, one that is present but empty,
    // and one that says 0.
    const std::string xml =
        "<resources>"
        "<challenge_definition_stats><id>s1</id><local_users_wins>4</local_users_wins>"
        "<local_users_losses>2</local_users_losses><local_users_ties>1</local_users_ties>"
        "<challenge_definition><id>d1</id><name>Sprint</name></challenge_definition></challenge_definition_stats>"
        "<challenge_definition_stats><id>s2</id><compared_users_wins></compared_users_wins></challenge_definition_stats>"
        "<challenge_definition_stats><id>s3</id><compared_users_wins>0</compared_users_wins>"
        "<compared_users_losses>6</compared_users_losses></challenge_definition_stats>"
        "</resources>";
    // Statistics are known to the definition service, so its map is used here and not the
    // challenge service's.
    OFPaginatedSeries* series = challengeReadWith(OFChallengeDefinitionService::sharedInstance(), xml);
    ASSERT_TRUE(series);
    ASSERT_EQ(series->count(), 3u);
    auto* plain = static_cast<OFChallengeDefinitionStats*>(series->objectAtIndex(0));
    EXPECT_EQ(plain->localUsersWins(), 4);
    EXPECT_EQ(plain->localUsersLosses(), 2);
    EXPECT_EQ(plain->localUsersTies(), 1);
    EXPECT_FALSE(plain->comparison());
    EXPECT_EQ(plain->challengeDefinition()->title(), "Sprint");
    // An empty element counts as not given: the comparison stays off and the wins stay 0.
    auto* empty = static_cast<OFChallengeDefinitionStats*>(series->objectAtIndex(1));
    EXPECT_FALSE(empty->comparison());
    EXPECT_EQ(empty->comparedUsersWins(), 0);
    auto* compared = static_cast<OFChallengeDefinitionStats*>(series->objectAtIndex(2));
    // Here the wins are 0 as well, but written out, so the comparison is on. It follows from the
    // text being there and not from the number, and code that tells the two cases apart must ask
    // comparison().
    EXPECT_TRUE(compared->comparison());
    EXPECT_EQ(compared->comparedUsersLosses(), 6);
}

// The file is XML, so every text that holds markup characters must be escaped on writing and
// restored exactly once on reading.
TEST_F(ChallengeServiceTest, RecordFileRoundTripsAwkwardTexts) {
    ScratchDir dir;
    const std::string path = dir.file("challenge.xml");
    Ref<OFChallengeToUser> cu = NSCreate<OFChallengeToUser>();
    // The id gets the same awkward characters as the texts, so escaping only the longer fields
    // would not pass.
    cu->setResourceId("cu<&>\"1");
    cu->setResultDescription("a < b && c > \"d\" ' %@");
    cu->setResult(3);
    // Only the flag is set, with no completion time, and it must still read as completed after the
    // round trip.
    cu->setIsCompleted(true);
    OFChallengeDefinition* def = NSCreate<OFChallengeDefinition>();
    def->setTitle("R&D <beta>");
    def->setMultiAttempt(true);
    OFChallenge* ch = NSCreate<OFChallenge>();
    ch->setChallengeDefinition(def);
    // "&amp;" is meant literally here. Written without escaping, it would come back as a bare "&";
    // the line break must survive too.
    ch->setChallengeDescription("line1\nline2 &amp;");
    cu->setChallenge(ch);
    ASSERT_TRUE(OFChallengeService::writeChallengeToUserToFile(path, cu));

    OFChallengeToUser* back = OFChallengeService::readChallengeToUserFromFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->resourceId(), "cu<&>\"1");
    EXPECT_EQ(back->resultDescription(), "a < b && c > \"d\" ' %@");
    EXPECT_EQ(back->result(), 3);
    EXPECT_TRUE(back->isCompleted());
    ASSERT_TRUE(back->getChallenge());
    EXPECT_EQ(back->getChallenge()->challengeDescription(), "line1\nline2 &amp;");
    // The definition sits two levels down, so this shows that the nested objects are written and
    // linked up again, not just the record itself.
    ASSERT_TRUE(back->getChallenge()->getChallengeDefinition());
    EXPECT_EQ(back->getChallenge()->getChallengeDefinition()->title(), "R&D <beta>");
    EXPECT_TRUE(back->getChallenge()->getChallengeDefinition()->multiAttempt());

    // A file that does not exist gives null, the same answer as an unreadable one, so callers
    // cannot tell the two apart.
    EXPECT_EQ(OFChallengeService::readChallengeToUserFromFile(dir.file("none.xml")), nullptr);
    // The cases are an empty file, a document cut off in the middle, a list with nothing in it,
    // and a sound list whose entry is a challenge and not a challenge record.
    for (const char* bad : {"", "<resources><challenges_user><id>1</id>", "<resources/>",
                            "<resources><challenge><id>c</id></challenge></resources>"}) {
        // The stream is a temporary that closes at the end of this statement, so the text is in
        // the file before the read. Truncating matters because the path still holds the good
        // record, or the previous case.
        std::ofstream(path, std::ios::trunc) << bad;
        EXPECT_EQ(OFChallengeService::readChallengeToUserFromFile(path), nullptr) << bad;
    }
}

}  // namespace
