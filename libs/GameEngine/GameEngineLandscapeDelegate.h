#pragma once
// What a landscape's owner hears as nodes come into and leave the camera's
// window: it makes and removes whatever shows them.
class GameEngineLandscapeShapeBezier;
class GameEngineLandscapeSprite;

class GameEngineLandscapeDelegate {
public:
    virtual ~GameEngineLandscapeDelegate() = default;
    virtual void landscapeCreateShapeBezier(GameEngineLandscapeShapeBezier* shape) = 0;
    virtual void landscapeCreateSprite(GameEngineLandscapeSprite* sprite) = 0;
    virtual void landscapeRemoveShapeBezier(GameEngineLandscapeShapeBezier* shape) = 0;
    virtual void landscapeRemoveSprite(GameEngineLandscapeSprite* sprite) = 0;
};
