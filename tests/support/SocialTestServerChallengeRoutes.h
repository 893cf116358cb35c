#pragma once
// Challenges for the challenge screens (SocialTestServerChallengeRoutes.cpp):
// the types a test defines with the caller's record per type, the challenges
// sent and each recipient's record of them, and the challenges' game data.
//
//   GET /challenges_users.xml              incomplete=true: the caller's open records, received and
//                                          sent (mark_as_viewed=true marks them seen after the answer);
//                                          history=true&challenge_definition_id=D: the caller's records
//                                          of that type; challenge_id=C: every record of that challenge,
//                                          the caller's own as the page's meta data. client_application_id
//                                          keeps one game's, compared_user_id those shared with that player
//   GET /challenges_users/ID.xml           one record
//   GET /challenge_definitions.xml         challenge_definition_stats=true: the caller's record per type
//                                          of client_application_id (compared_users_wins with compared_user_id)
//   GET /challenge_definitions/ID.xml      one type
//   GET /storage/challenges/ID.blob        a challenge's data, as set (unsigned, as the storage is)
// Each list answers kPerPage a page ("page").
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "SocialTestServer.h"

class ChallengeRoutes {
public:
    static constexpr int kPerPage = 25;
    struct Definition {
        Definition(std::string id = "", std::string title = "", std::string appId = "", bool multiAttempt = false,
                   std::string iconUrl = "")
            : id(std::move(id)), title(std::move(title)), appId(std::move(appId)), multiAttempt(multiAttempt),
              iconUrl(std::move(iconUrl)) {}
        std::string id, title, appId;
        bool multiAttempt = false;
        std::string iconUrl;
    };
    // The caller's record of a type; compared wins below 0 are not sent.
    struct Stats {
        Stats(std::string definitionId = "", int wins = 0, int losses = 0, int ties = 0, int comparedWins = -1)
            : definitionId(std::move(definitionId)), wins(wins), losses(losses), ties(ties), comparedWins(comparedWins) {}
        std::string definitionId;
        int wins = 0, losses = 0, ties = 0;
        int comparedWins = -1;
    };
    struct Challenge {
        Challenge(std::string id = "", std::string definitionId = "", std::string challengerId = "",
                  std::string description = "", std::string userMessage = "", std::string data = "")
            : id(std::move(id)), definitionId(std::move(definitionId)), challengerId(std::move(challengerId)),
              description(std::move(description)), userMessage(std::move(userMessage)), data(std::move(data)) {}
        std::string id, definitionId, challengerId, description, userMessage;
        // Served as the challenge's data when not empty (stored as given).
        std::string data;
    };
    struct Record {
        Record(std::string id = "", std::string challengeId = "", std::string recipientId = "", std::string result = "",
               bool completed = false, int attempts = 0, bool viewed = false, std::string resultText = "")
            : id(std::move(id)), challengeId(std::move(challengeId)), recipientId(std::move(recipientId)),
              result(std::move(result)), completed(completed), attempts(attempts), viewed(viewed),
              resultText(std::move(resultText)) {}
        std::string id, challengeId, recipientId;
        std::string result;  // "", "win", "lose", "tie"
        bool completed = false;
        int attempts = 0;
        bool viewed = false;
        std::string resultText;
    };
    void define(const Definition& definition);
    void setStats(const Stats& stats);
    void addChallenge(const Challenge& challenge);
    void addRecord(const Record& record);
    Record record(const std::string& id) const;
    // The XML of one record, as the lists send it (its challenge, type and users within).
    std::string recordXml(const std::string& id) const;

private:
    friend std::shared_ptr<ChallengeRoutes> installChallengeRoutes(SocialTestServer& server);
    std::string recordXmlLocked(const Record& record) const;
    std::string challengeXmlLocked(const Challenge& challenge) const;
    std::string definitionXmlLocked(const std::string& id) const;
    std::string userXmlLocked(const std::string& id) const;
    const Challenge* challengeLocked(const std::string& id) const;
    const Definition* definitionLocked(const std::string& id) const;

    mutable std::mutex lock_;
    SocialTestServer* server_ = nullptr;
    std::vector<Definition> definitions_;
    std::vector<Stats> stats_;
    std::vector<Challenge> challenges_;
    std::vector<Record> records_;
};

std::shared_ptr<ChallengeRoutes> installChallengeRoutes(SocialTestServer& server);
