// A forum thread's posts, a chat room's lines and a conversation's messages
// (both players' bubbles), each with 10,000 rows of
// mixed heights (one line to a long paragraph), scrolled in the middle of
// the list over a game frame: the client's own screens, cells and art from
// the bundle, in a navigation stack turned a quarter turn inside the
// portrait screen, composited over a full-screen game frame, against the
// floor: raw OpenGL ES drawing the same textured quads with the same fills
// (ViewBenchListFloor.h). The authors' pictures are in the image cache; the
// thread shows its follow row first, the room its lines oldest first, the
// conversation the local player's words in green at the right. The
// ratio of CPU per frame is printed for each list (medians of interleaved
// rounds); at most 1.2 is wanted.
//
//   ./build/rel/bench/bench_community_lists
#include <memory>
#include <string>
#include <vector>

#include "OFChatMessage.h"
#include "OFChatRoomController.h"
#include "OFChatRoomInstance.h"
#include "OFConversationController.h"
#include "OFForumPost.h"
#include "OFForumThread.h"
#include "OFForumThreadViewController.h"
#include "OFForumTopic.h"
#include "OFUser.h"
#include "ViewBenchListScreen.h"

namespace {

constexpr long kRows = 10000;

// Words of one to six lines: every row height the cells take turns up often.
std::string words(long i) {
    static const char* const texts[] = {
        "Nice!",
        "Hug the ceiling right after the drop.",
        "The night cave, easily: the ceiling drops right after the second waterfall and the spikes come in threes.",
        ("Waterfall one, then the plane at the end. Hold height, wait for the gap, and let go when the spikes "
         "come in threes. It took me about twenty tries, but the run after that was my best one yet: 12,480 m. "
         "Anyone else stuck on the harbour lights after that?"),
        "12,480 m on the first try.",
        ("Patch 1.2 made the birds faster, so the old line through the second cave no longer works: go low "
         "under the first stalactite instead."),
    };
    return texts[(i * 7 + i / 3) % 6];
}

OFUser* author(long i, const std::vector<std::string>& pictures) {
    OFUser* u = viewbench::listPlayer(i % 40);
    u->setProfilePictureUrl(pictures[static_cast<size_t>(i) % pictures.size()]);
    if (i % 5 == 0) u->setLastPlayedGameName("");
    return u;
}

OFPaginatedSeries* posts(long rows) {
    const std::vector<std::string> pictures = viewbench::cachedPictures();
    OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < rows; ++i) {
        OFForumPost* post = NSCreate<OFForumPost>();
        post->setResourceId(std::to_string(800000 + i));
        post->setDiscussionId("d1");
        post->setAuthor(author(i, pictures));
        post->setBody(words(i));
        p->addObject(post);
    }
    return p;
}

OFPaginatedSeries* lines(long rows) {
    const std::vector<std::string> pictures = viewbench::cachedPictures();
    OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < rows; ++i) {
        OFChatMessage* m = NSCreate<OFChatMessage>();
        m->setResourceId(std::to_string(900000 + i));
        m->setUser(author(i, pictures));
        m->setMessage(words(i));
        m->setPlayerCurrentGameIconUrl(pictures[static_cast<size_t>(i + 1) % pictures.size()]);
        m->setDoesLocalPlayerOwnGame(i % 2 == 0);
        p->addObject(m);
    }
    return p;
}

std::unique_ptr<viewbench::Screen> threadView() {
    OFForumThread* thread = NSCreate<OFForumThread>();
    thread->setResourceId("d1");
    thread->setTitle("Which cave is the hardest?");
    thread->setPostCount(static_cast<int>(kRows));
    OFForumTopic* topic = NSCreate<OFForumTopic>();
    topic->setResourceId("t1");
    OFForumThreadViewController* list = OFForumThreadViewController::threadView(thread, topic);
    return std::make_unique<viewbench::ListScreen>(list, posts(kRows));
}

std::unique_ptr<viewbench::Screen> chatRoom() {
    auto* list = dynamic_cast<OFChatRoomController*>(OFControllerLoaderObjC::loader()->load("ChatRoom"));
    OFChatRoomInstance* room = NSCreate<OFChatRoomInstance>();
    room->setResourceId("r1");
    room->setRoomName("Cave Talk");
    list->setRoomInstance(room);
    list->setTitle("Cave Talk");
    return std::make_unique<viewbench::ListScreen>(list, lines(kRows));
}

// Every other message is the local player's (the id "0" is the local
// player's own).
OFPaginatedSeries* messages(long rows) {
    const std::vector<std::string> pictures = viewbench::cachedPictures();
    OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < rows; ++i) {
        OFForumPost* post = NSCreate<OFForumPost>();
        post->setResourceId(std::to_string(700000 + i));
        post->setDiscussionId("im1");
        OFUser* who = author(i % 2 ? 0 : 1, pictures);
        if (i % 2) who->setResourceId("0");
        post->setAuthor(who);
        post->setBody(words(i));
        p->addObject(post);
    }
    return p;
}

std::unique_ptr<viewbench::Screen> conversation() {
    OFUser* other = viewbench::listPlayer(1);
    OFConversationController* list = OFConversationController::conversationWithId("im1", other);
    list->setTitle(other->name());
    return std::make_unique<viewbench::ListScreen>(list, messages(kRows));
}

}  // namespace

int main(int argc, char** argv) {
    return viewbench::runLists(
        argc, argv, {{"forum thread", threadView}, {"chat room", chatRoom}, {"conversation", conversation}}, kRows);
}
