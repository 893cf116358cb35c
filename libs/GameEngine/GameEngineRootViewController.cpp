/*
 * Registers the view controller's class; its behaviour is inline in the header.
 */
#include "GameEngineRootViewController.h"

NS_IMPLEMENT_CLASS(GameEngineRootViewController, UIViewController)
