// How the page tests run Chromium: headless, no sandbox (root in a
// container), sRGB screenshots, sound allowed without a gesture and muted,
// and nothing in the background that would slow or skew the tests.
export const chromiumFlags = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
  "--no-default-browser-check", "--disable-background-networking", "--disable-component-update", "--disable-sync",
  "--force-color-profile=srgb", "--autoplay-policy=no-user-gesture-required", "--disable-renderer-backgrounding",
  "--disable-background-timer-throttling", "--disable-backgrounding-occluded-windows", "--mute-audio",
  "--disable-features=Translate,MediaRouter,OptimizationHints", "--password-store=basic", "--use-mock-keychain"];

// A Chromium that cannot start skips a test (exit status 77) on a
// developer's machine; with CI set, where the test command is meant to run
// every test, it fails it.
export function skipOrFail(who, why) {
  console.log(`${who}: Chromium cannot start here: ${why}`);
  if (process.env.CI) {
    console.log(`${who}: CI is set, so this is a failure, not a skip`);
    process.exit(1);
  }
  process.exit(77);
}
