// How the page tests run Chromium: headless, no sandbox (root in a
// container), sRGB screenshots, sound allowed without a gesture and muted,
// and nothing in the background that would slow or skew the tests.
export const chromiumFlags = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
  "--no-default-browser-check", "--disable-background-networking", "--disable-component-update", "--disable-sync",
  "--force-color-profile=srgb", "--autoplay-policy=no-user-gesture-required", "--disable-renderer-backgrounding",
  "--disable-background-timer-throttling", "--disable-backgrounding-occluded-windows", "--mute-audio",
  "--disable-features=Translate,MediaRouter,OptimizationHints", "--password-store=basic", "--use-mock-keychain"];
