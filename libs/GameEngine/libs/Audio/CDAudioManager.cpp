/*
 * Builds one manager under the class lock, and init sets the session category before it creates
 * the engine and the two channels. Music calls then pass through two gates,
 * willPlayBackgroundMusic_ and _mute. Session interruptions arrive as delegate calls and
 * application changes as notifications or direct calls. The _interrupted and _resigned flags pair
 * each ending with an earlier beginning, so a stray or repeated event does nothing.
 */
#include "CDAudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>

#include "AudioToolbox/AudioSession.h"
#include "CDAsynchInitialiser.h"
#include "CDConfig.h"
#include "CDOperationQueues.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSThread.h"

// The selector names given to addObserver must match these strings. The casts pick the overload
// that takes a notification, since three of the handlers also have a version without arguments.
NS_IMPLEMENT_CLASS(CDAudioManager, NSObject,
    cls.method("applicationWillResignActive:",
               static_cast<void (CDAudioManager::*)(NSNotification*)>(&CDAudioManager::applicationWillResignActive));
    cls.method("applicationDidBecomeActive:",
               static_cast<void (CDAudioManager::*)(NSNotification*)>(&CDAudioManager::applicationDidBecomeActive));
    cls.method("applicationWillTerminate:", &CDAudioManager::applicationWillTerminate);
    cls.method("badAlContextHandler:",
               static_cast<void (CDAudioManager::*)(NSNotification*)>(&CDAudioManager::badAlContextHandler));
)

namespace {
// Holds the owning reference, created in sharedManager and given up in end(). It is read and
// written only under the class lock.
CDAudioManager* g_sharedManager = nullptr;
// Atomic because sharedManagerState() reads it without the lock; its writers all hold the lock.
std::atomic<int> g_sharedManagerState{kAMStateUninitialised};
// Not reset by end(), so a manager created afterwards uses the last configured mode again.
bool g_configured = false;
CDAudioManagerMode g_configuredMode = CDModeSoloAmbientUnlessOtherAudio;

const char* const kResignNotification = "UIApplicationWillResignActiveNotification";
const char* const kActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const kTerminateNotification = "UIApplicationWillTerminateNotification";
}  // namespace

// --- the shared instance ----------------------------------------------------------

CDAudioManager* CDAudioManager::sharedManager() {
    bool created = false;
    CDAudioManager* manager;
    {
        // Creation happens entirely under this lock, so a second thread waits and then gets the
        // fully initialised manager. The constructor takes the same lock on the same thread, so
        // the lock has to be recursive.
        std::lock_guard g(staticClass()->lock());
        if (!g_sharedManager) {
            const CDAudioManagerMode mode = g_configured ? g_configuredMode : CDModeSoloAmbientUnlessOtherAudio;
            // The global is assigned only after construction and init return, which is why the
            // constructor's assertion still finds it null here.
            g_sharedManager = NSMake<CDAudioManager>([mode](CDAudioManager* m) { return m->init(mode); });
            g_sharedManagerState = kAMStateInitialised;
            created = true;
        }
        manager = g_sharedManager;
    }
    // Posted outside the class lock, so that an observer may wait on
    // another thread that asks for the manager.
    if (created) NSNotificationCenter::defaultCenter()->postNotificationName(kCDN_AudioManagerInitialised, nullptr);
    return manager;
}

void CDAudioManager::configure(CDAudioManagerMode mode) {
    std::lock_guard g(staticClass()->lock());
    g_configuredMode = mode;
    g_configured = true;
}

void CDAudioManager::initAsynchronously(CDAudioManagerMode mode) {
    std::lock_guard g(staticClass()->lock());
    // Once creation has been started or finished, the call does nothing and its mode is dropped
    // too.
    if (g_sharedManagerState != kAMStateUninitialised) return;
    g_sharedManagerState = kAMStateInitialising;
    // The mode is stored before the operation is queued. If another thread calls sharedManager()
    // first, it builds the manager with this mode and the operation merely finds it. This call
    // takes the class lock a second time.
    configure(mode);
    Ref<CDAsynchInitialiser> initialiser = Ref<CDAsynchInitialiser>::adopt(new CDAsynchInitialiser());
    CDAddOperationToNewQueue(initialiser);
}

int CDAudioManager::sharedManagerState() { return g_sharedManagerState; }

void CDAudioManager::end() {
    std::lock_guard g(staticClass()->lock());
    // The global is cleared before the release, so the manager is already unreachable through it
    // when its destructor runs. The lock keeps another thread from building a successor until the
    // release returns.
    CDAudioManager* manager = g_sharedManager;
    g_sharedManager = nullptr;
    g_sharedManagerState = kAMStateUninitialised;
    NSRelease(manager);
}

CDAudioManager::CDAudioManager() {
    std::lock_guard g(staticClass()->lock());
    NSAssert(g_sharedManager == nullptr, "Attempted to allocate a second instance of a singleton.");
}

// --- life ----------------------------------------------------------------------------

bool CDAudioManager::init(CDAudioManagerMode mode) {
    if (!super::init()) return false;
    AVAudioSession::sharedInstance()->setDelegate(this);
    _mode = mode;
    backgroundMusicCompletionSelector = nullptr;
    backgroundMusicCompletionListener = nullptr;
    _mute = false;
    _resigned = false;
    _interrupted = false;
    enabled_ = true;
    _audioSessionActive = false;
    setMode(mode);
    soundEngine_ = Ref<CDSoundEngine>::adopt(NSMake<CDSoundEngine>([](CDSoundEngine* e) { return e->init(); }));
    // Only channel 0 is marked as background music and gets this object as delegate, so the
    // completion listener hears about that channel alone. backgroundMusic_ merely borrows the
    // pointer; the vector keeps the channel alive.
    for (int i = 0; i < 2; ++i) {
        auto channel =
            Ref<CDLongAudioSource>::adopt(NSMake<CDLongAudioSource>([](CDLongAudioSource* c) { return c->init(); }));
        channel->setBackgroundMusic(i == 0);
        audioSourceChannels.push_back(channel);
    }
    backgroundMusic_ = audioSourceChannels[0];
    backgroundMusic_->setDelegate(this);
    NSNotificationCenter::defaultCenter()->addObserver(this, sel("badAlContextHandler:"), kCDN_BadAlContext, nullptr);
    return true;
}

CDAudioManager::~CDAudioManager() {
    // Music stops while the channels and the engine still exist. The observers and the session
    // delegate are then detached before the session is deactivated, so that late events do not
    // reach a half-destroyed manager.
    stopBackgroundMusic();
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    AVAudioSession* session = AVAudioSession::sharedInstance();
    if (session->delegate() == this) session->setDelegate(nullptr);
    audioSessionSetActive(false);
    // The channels' players mix on the engine's device: they go first.
    for (auto& channel : audioSourceChannels)
        if (channel->delegate() == this) channel->setDelegate(nullptr);
    backgroundMusic_ = nullptr;
    audioSourceChannels.clear();
    soundEngine_ = nullptr;
}

// --- session ---------------------------------------------------------------------------

void CDAudioManager::setMode(CDAudioManagerMode mode) {
    // Remembers the mode as requested, not the category it resolves to, so calling setMode(_mode)
    // later evaluates the default case afresh. With mode 2 and other audio playing, the result is
    // the ambient category and no music; once that audio has ended, the same call gives solo
    // ambient and allows music.
    _mode = mode;
    switch (mode) {
    case CDModeAmbient:
        _audioSessionCategory = AVAudioSessionCategoryAmbient;
        willPlayBackgroundMusic_ = false;
        break;
    case CDModeSoloAmbient:
        _audioSessionCategory = AVAudioSessionCategorySoloAmbient;
        willPlayBackgroundMusic_ = true;
        break;
    case CDModePlayback:
        _audioSessionCategory = AVAudioSessionCategoryPlayback;
        willPlayBackgroundMusic_ = true;
        break;
    case CDModePlayAndRecord:
        _audioSessionCategory = AVAudioSessionCategoryPlayAndRecord;
        willPlayBackgroundMusic_ = true;
        break;
    default:
        if (isOtherAudioPlaying()) {
            _audioSessionCategory = AVAudioSessionCategoryAmbient;
            willPlayBackgroundMusic_ = false;
        } else {
            _audioSessionCategory = AVAudioSessionCategorySoloAmbient;
            willPlayBackgroundMusic_ = true;
        }
        break;
    }
    audioSessionSetCategory(_audioSessionCategory);
}

bool CDAudioManager::isOtherAudioPlaying() {
    // The query's status is ignored; starting from 0 means that a query which writes nothing reads
    // as no other audio.
    UInt32 playing = 0, size = sizeof playing;
    AudioSessionGetProperty(kAudioSessionProperty_OtherAudioIsPlaying, &size, &playing);
    return playing != 0;
}

bool CDAudioManager::isDeviceMuted() {
    std::string route;
    // A failed query counts as muted, just like an empty route name.
    if (AudioSessionGetRoute(&route) != noErr) return true;
    return route.empty();
}

bool CDAudioManager::audioSessionSetCategory(const std::string& category) {
    return AVAudioSession::sharedInstance()->setCategory(category);
}

bool CDAudioManager::audioSessionSetActive(bool active) {
    // The flag changes only when the session accepts the request, so it holds the last state that
    // was actually reached.
    if (!AVAudioSession::sharedInstance()->setActive(active)) return false;
    _audioSessionActive = active;
    return true;
}

// --- application life ----------------------------------------------------------------------

void CDAudioManager::setResignBehavior(CDResignBehavior resignBehavior, bool autoHandle) {
    // Registration happens at most once, however often the behaviour changes; the destructor
    // removes the observers.
    if (autoHandle && !_isObservingAppEvents) {
        auto* center = NSNotificationCenter::defaultCenter();
        center->addObserver(this, sel("applicationWillResignActive:"), kResignNotification, nullptr);
        center->addObserver(this, sel("applicationDidBecomeActive:"), kActiveNotification, nullptr);
        center->addObserver(this, sel("applicationWillTerminate:"), kTerminateNotification, nullptr);
        _isObservingAppEvents = true;
    }
    _resignBehavior = resignBehavior;
}

void CDAudioManager::applicationWillResignActive(NSNotification*) { applicationWillResignActive(); }

void CDAudioManager::applicationDidBecomeActive(NSNotification*) { applicationDidBecomeActive(); }

void CDAudioManager::applicationWillTerminate(NSNotification*) { stopBackgroundMusic(); }

void CDAudioManager::applicationWillResignActive() {
    _resigned = true;
    // Goes straight to the session and leaves _mode alone, so that applicationDidBecomeActive can
    // restore the category from it.
    audioSessionSetCategory(AVAudioSessionCategoryAmbient);
    switch (_resignBehavior) {
    case CDResignStop:
        for (auto& channel : audioSourceChannels) channel->stop();
        break;
    case CDResignStopAndResume:
        for (auto& channel : audioSourceChannels) {
            // The playing state and position must be read before stop() below. The mark records
            // which channels to resume: if channel 0 is playing and channel 1 is idle, only
            // channel 0 is restarted later.
            if (channel->isPlaying()) {
                channel->setSystemPaused(true);
                channel->setSystemPauseLocation(channel->audioSourcePlayer()->currentTime());
            } else {
                channel->setSystemPaused(false);
            }
            channel->stop();
        }
        break;
    default: break;
    }
}

void CDAudioManager::applicationDidBecomeActive() {
    // Ignores an activation with no resign before it.
    if (!_resigned) return;
    _resigned = false;
    // Must come before the test below, because it recomputes willPlayBackgroundMusic_. If other
    // audio started meanwhile in mode 2, the channels stay stopped.
    setMode(_mode);
    if (_resignBehavior == CDResignStopAndResume && willPlayBackgroundMusic_) {
        for (auto& channel : audioSourceChannels) {
            if (!channel->systemPaused()) continue;
            channel->resume();
            channel->setSystemPaused(false);
        }
    }
}

// --- music ----------------------------------------------------------------------------------

void CDAudioManager::playBackgroundMusic(const std::string& filePath, bool loop) {
    // The file is loaded even when the gates below refuse to play it, so a later
    // resumeBackgroundMusic() acts on this file.
    backgroundMusic_->load(filePath);
    if (!willPlayBackgroundMusic_ || _mute) return;
    backgroundMusic_->setNumberOfLoops(loop ? -1 : 0);
    backgroundMusic_->play();
}

void CDAudioManager::preloadBackgroundMusic(const std::string& filePath) { backgroundMusic_->load(filePath); }

void CDAudioManager::stopBackgroundMusic() { NSSend(backgroundMusic_, &CDLongAudioSource::stop); }

void CDAudioManager::pauseBackgroundMusic() { backgroundMusic_->pause(); }

void CDAudioManager::rewindBackgroundMusic() { backgroundMusic_->rewind(); }

void CDAudioManager::resumeBackgroundMusic() {
    if (!willPlayBackgroundMusic_ || _mute) return;
    backgroundMusic_->resume();
}

bool CDAudioManager::isBackgroundMusicPlaying() { return backgroundMusic_->isPlaying(); }

void CDAudioManager::setBackgroundMusicCompletionListener(NSObject* listener, SEL selector) {
    // Since the listener is only borrowed, pass null here before it is destroyed. Either value
    // being null turns the callback off.
    backgroundMusicCompletionListener = listener;
    backgroundMusicCompletionSelector = selector;
}

void CDAudioManager::cdAudioSourceDidFinishPlaying(CDLongAudioSource*) {
    if (backgroundMusicCompletionSelector && backgroundMusicCompletionListener)
        backgroundMusicCompletionListener->performSelector(backgroundMusicCompletionSelector);
}

CDLongAudioSource* CDAudioManager::audioSourceForChannel(int channel) {
    // The range is checked while the index is still signed; a negative one would become huge in
    // the cast below.
    if (channel < 0 || channel >= static_cast<int>(audioSourceChannels.size())) return nullptr;
    return audioSourceChannels[static_cast<size_t>(channel)];
}

CDLongAudioSource* CDAudioManager::audioSourceLoad(const std::string& filePath, int channel) {
    CDLongAudioSource* source = audioSourceForChannel(channel);
    NSSend(source, &CDLongAudioSource::load, filePath);
    return source;
}

// --- switches ----------------------------------------------------------------------------------

void CDAudioManager::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    soundEngine_->setEnabled(enabled);
    for (auto& channel : audioSourceChannels) channel->setEnabled(enabled);
}

void CDAudioManager::setMute(bool mute) {
    if (mute == _mute) return;
    // While this is set, playBackgroundMusic and resumeBackgroundMusic return without starting
    // anything.
    _mute = mute;
    soundEngine_->setMute(mute);
    for (auto& channel : audioSourceChannels) channel->setMute(mute);
}

// --- interruptions -----------------------------------------------------------------------------

void CDAudioManager::beginInterruption() { audioSessionInterrupted(); }

void CDAudioManager::endInterruption() { audioSessionResumed(); }

void CDAudioManager::endInterruptionWithFlags(unsigned flags) {
    // With other flags _interrupted stays set, which leaves badAlContextHandler able to resume
    // later.
    if (flags == AVAudioSessionInterruptionFlags_ShouldResume) audioSessionResumed();
}

void CDAudioManager::audioSessionInterrupted() {
    // A repeated begin is ignored until audioSessionResumed clears the flag.
    if (_interrupted) return;
    _interrupted = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext()) {
        // From here no OpenAL context is current until audioSessionResumed installs the engine's
        // context again.
        alcMakeContextCurrent(nullptr);
        alGetError();
    }
}

void CDAudioManager::audioSessionResumed() {
    if (!_interrupted) return;
    // Cleared before the retries, so a further call during the wait returns at once. The waits
    // block the calling thread for up to 5 seconds in total.
    _interrupted = false;
    bool active = audioSessionSetActive(true);
    // Another application may hold the session a little longer: up to ten
    // more tries, half a second apart.
    for (int tries = 0; !active && tries < 10; ++tries) {
        NSThread::sleepForTimeInterval(0.5);
        active = audioSessionSetActive(true);
    }
    // Runs even if the session never became active, so the engine's context is put back either
    // way.
    if (!alcGetCurrentContext()) {
        alcMakeContextCurrent(soundEngine_->openALContext());
        alGetError();
    }
}

void CDAudioManager::badAlContextHandler() {
    // Recovers from a play that failed for lack of a context, but only during an interruption; at
    // other times the notification is ignored.
    if (_interrupted && !alcGetCurrentContext()) audioSessionResumed();
}

void CDAudioManager::badAlContextHandler(NSNotification*) { badAlContextHandler(); }
