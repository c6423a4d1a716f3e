// The exercise page a new author made through the windows (the exercise
// scenario test, which leaves the page and its places in
// test-output/scenario/exercise_page.json), as a learner uses it in
// Chromium: the check in English before anything moved, then the two
// pictures and the text dragged onto their places, the recording left aside.
//
//   node exercise_scenario_test.mjs
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { check, dragCentreTo, openScenarioPage, placeCentre } from './exerciselearner.mjs';
import { outputDir } from './harness.mjs';

const shots = outputDir('scenario');

let handoff, browser, page, errors, messages;

before(async () => {
    ({ handoff, browser, page, errors, messages } = await openScenarioPage('exercise_page.json'));
});

after(async () => {
    if (browser) await browser.close();
});

test('the page holds the four objects, the fixed ones and the English button', async () => {
    assert.deepEqual(errors, []);
    const ids = await page.evaluate(() => [...document.querySelectorAll('#item .dpl')].map((e) => e.id).sort());
    assert.deepEqual(ids, ['objet0', 'objet1', 'objet2', 'objet3']);
    assert.equal(await page.locator('#objRef0 img').count(), 1);
    assert.match(await page.locator('#objRef1').innerText(), /Range les fruits/);
    assert.equal(await page.locator('input[name="verif"]').inputValue(), '\u00a0\u00a0Check\u00a0\u00a0');
    await page.screenshot({ path: path.join(shots, 'exercise_13-page.png') });
});

test('the objects dragged onto their places make the check perfect', async () => {
    // Only the recording is where it belongs (off the picture).
    assert.equal(await check(page, messages), 'Result : 25%       (Number of attempts : 1)\n3 objects are not placed correctly');
    for (let i = 0; i < handoff.places.length; ++i)
        await dragCentreTo(page, `objet${i}`, await placeCentre(page, handoff.places[i]));
    await page.screenshot({ path: path.join(shots, 'exercise_14-objets-places.png') });
    // The failed first check counts against the score.
    assert.equal(await check(page, messages), 'Result : 75%       (Number of attempts : 1)\nPerfect: All items are correctly placed.');
    assert.deepEqual(errors, []);
});
