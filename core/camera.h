#pragma once

struct Engine;

// Camera, projection, fog and viewport. Every operation that changes the view ends with
// InvalidateView. GL is touched only while the engine has a context; without one the fields
// still change, so commands behave the same in headless tests.
void SetProjection(Engine& engine, float nearClip, float farClip, float fov);
void SetViewportSize(Engine& engine, float aspect, int width, int height);
void ApplyView(Engine& engine);
void UpdateFrustum(Engine& engine);
bool PointInFrustum(const Engine& engine, float x, float y, float z);
void ApplyFog(Engine& engine);
void SetClearColor(Engine& engine, float r, float g, float b, float a);
void SetCameraPosition(Engine& engine, float x, float y, float z);
void SetCameraRotation(Engine& engine, float rx, float ry, float rz);
void SetSpin(Engine& engine, float azimuth, float elevation);
void Spin(Engine& engine, float azimuthStep, float elevationStep);
// Width / height, or 1 for a zero height (a minimised window).
float AspectRatio(int width, int height);
