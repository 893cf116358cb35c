#pragma once
// The engine's shared typed key/value store, reached through Instance().
//
// What is here is the part the 2D engine's neighbours use: the values live in
// an in-memory mutable dictionary; booleans and integers are stored as
// NSNumber. Reading and writing the store's file come with the rest of the
// engine layer.
#include <string>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class GameEngineStorage : public NSObject {
    NS_CLASS(GameEngineStorage, NSObject)

    // The shared store, made on first use and kept for the process.
    static GameEngineStorage* Instance();

    // An empty store.
    bool init() override;

    // Stores the integer only when the key has no value yet.
    void initValueForKey(const std::string& key, int value);
    // The stored value's bool value; false for a missing key.
    bool getBoolValueForKey(const std::string& key) const;
    // Replaces any value under the key (in memory; nothing is written).
    void setValueForKey(const std::string& key, bool value);

    NSMutableDictionary* preferences() const { return preferences_.get(); }

private:
    Ref<NSMutableDictionary> preferences_;
};
