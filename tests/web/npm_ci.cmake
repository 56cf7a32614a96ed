# Installs puppeteer-core for web/e2e from its lock file (npm ci), unless the
# locked version is there already. The development tools the lock file also
# names (Stryker, run by hand) are left out.
if(EXISTS ${E2E_DIR}/node_modules/puppeteer-core/package.json AND ${E2E_DIR}/node_modules/.package-lock.json
   IS_NEWER_THAN ${E2E_DIR}/package-lock.json)
  return()
endif()
execute_process(COMMAND npm ci --omit=dev --no-audit --no-fund --loglevel=error WORKING_DIRECTORY ${E2E_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "npm ci in ${E2E_DIR} failed (${status})")
endif()
