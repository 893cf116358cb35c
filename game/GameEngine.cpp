#include "GameEngine.h"

#include <cmath>
#include <vector>

#include "CCDirector.h"
#include "CCDrawingPrimitives.h"
#include "CCScene.h"
#include "GL/GLES.h"
#include "ccContentScale.h"

NS_IMPLEMENT_CLASS(GameEngine, GameEngineBase)

namespace {

// Outlines of the window's edge, a slowly turning star and a ring of points.
class BootstrapNode : public CCNode {
    NS_CLASS(BootstrapNode, CCNode)

    bool init() override {
        if (!CCNode::init()) return false;
        scheduleUpdate();
        return true;
    }

    void update(float dt) override { angle_ += dt * 0.5f; }

    void draw() override {
        // The area the window shows, in node points: on an iPad node points
        // are doubled into a frame of view points, so it is half the window.
        CCDirectorIOS* director = CCDirector::sharedDirector();
        const float k = director->contentScaleFactor() / effectiveContentScaleFactor();
        const CGSize s = CGSizeMake(director->winSize().width * k, director->winSize().height * k);
        glLineWidth(2.0f * effectiveContentScaleFactor());

        glColor4ub(80, 160, 255, 255);
        const CGPoint frame[] = {{8, 8}, {s.width - 8, 8}, {s.width - 8, s.height - 8}, {8, s.height - 8}};
        ccDrawPolygonOutline(frame, 4, true);

        const CGPoint centre = CGPointMake(s.width / 2, s.height / 2);
        const float outer = s.height * 0.35f, inner = outer * 0.45f;
        std::vector<CGPoint> star;
        for (int i = 0; i < 10; ++i) {
            const float r = i % 2 ? inner : outer;
            const float a = angle_ + static_cast<float>(i) * 3.14159265f / 5;
            star.push_back(CGPointMake(centre.x + r * std::sin(a), centre.y + r * std::cos(a)));
        }
        glColor4ub(255, 210, 60, 255);
        ccDrawPolygonOutline(star.data(), static_cast<unsigned>(star.size()), true);

        // An open zigzag along the bottom.
        std::vector<CGPoint> zigzag;
        for (int i = 0; i <= 12; ++i)
            zigzag.push_back(CGPointMake(24 + static_cast<float>(i) * (s.width - 48) / 12, i % 2 ? 40.0f : 24.0f));
        glColor4ub(120, 220, 120, 255);
        ccDrawPolygonOutline(zigzag.data(), static_cast<unsigned>(zigzag.size()), false);

        glPointSize(4.0f * effectiveContentScaleFactor());
        glColor4ub(255, 255, 255, 255);
        for (int i = 0; i < 24; ++i) {
            const float a = -angle_ * 2 + static_cast<float>(i) * 3.14159265f / 12;
            ccDrawSinglePoint(CGPointMake(centre.x + outer * 1.25f * std::sin(a), centre.y + outer * 1.25f * std::cos(a)));
        }
        glLineWidth(1.0f);
        glPointSize(1.0f);
    }

private:
    float angle_ = 0;
};

NS_IMPLEMENT_CLASS(BootstrapNode, CCNode)

}  // namespace

void GameEngine::runGame() {
    CCScene* scene = CCScene::node();
    scene->addChild(NSCreate<BootstrapNode>());
    CCDirector::sharedDirector()->runWithScene(scene);
}
