// The exercise page of the second journey of the exercise scenario test (which
// leaves the page and its places in test-output/scenario/exercise_names_page.json):
// a picture and a recording first named outside what the project file holds,
// and three text objects titled "exercice", "Soleil" and "soleil". Each frame
// shows its own text, the picture shows, the recording plays, and the
// objects dragged onto their places make the check perfect.
//
//   node exercise_names_test.mjs
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { check, dragCentreTo, openScenarioPage, placeCentre } from './exerciselearner.mjs';
import { outputDir } from './harness.mjs';

const shots = outputDir('scenario');

let handoff, browser, page, errors, messages;

before(async () => {
    ({ handoff, browser, page, errors, messages } = await openScenarioPage('exercise_names_page.json'));
});

after(async () => {
    if (browser) await browser.close();
});

test('each text object shows its own text in its frame', async () => {
    assert.deepEqual(errors, []);
    const ids = await page.evaluate(() => [...document.querySelectorAll('#item .dpl')].map((e) => e.id).sort());
    assert.deepEqual(ids, ['objet0', 'objet1', 'objet2', 'objet3', 'objet4']);
    const texts = [];
    for (const id of ['objet1', 'objet2', 'objet3'])
        texts.push(await page.frameLocator(`#${id} iframe`).locator('p').innerText());
    assert.deepEqual(texts, ['Tout un exercice', 'Le soleil', 'La lune']);
});

test('the picture shows and the recording plays', async () => {
    const picture = await page.evaluate(() => {
        const img = document.querySelector('#objet0');
        return { src: decodeURIComponent(img.src.split('/').slice(-2).join('/')), width: img.naturalWidth };
    });
    assert.deepEqual(picture, { src: 'img/lodz.jpg', width: 90 });
    const audio = page.locator('#objet4 audio');
    await page.waitForFunction(() => document.querySelector('#objet4 audio')?.readyState >= 1);
    await page.locator('#objet4 .mejs-playpause-button button').click();
    // The tone lasts a second: on a busy machine it may have ended before the
    // page is looked at again, so what is waited for is what stays true once
    // it has played, whether it still plays or has ended.
    // Once ended, the player rewinds the tone and pauses it, so neither
    // "paused" nor "ended" tells that it played: its played ranges do.
    const handle = await audio.elementHandle();
    await page.waitForFunction((el) => el.played.length > 0 && el.played.end(el.played.length - 1) > 0.2, handle, {
        timeout: 20000,
    });
    const state = await audio.evaluate((el) => ({
        source: decodeURIComponent(el.currentSrc.split('/').slice(-2).join('/')),
        error: el.error,
        played: el.played.end(el.played.length - 1) > 0.2,
    }));
    assert.deepEqual(state, { source: 'media/dvorak.mp3', error: null, played: true });
    await audio.evaluate((el) => el.pause());
    await page.screenshot({ path: path.join(shots, 'exercise_noms-page.png') });
});

test('the objects dragged onto their places make the check perfect', async () => {
    for (let i = 0; i < handoff.places.length; ++i)
        await dragCentreTo(page, `objet${i}`, await placeCentre(page, handoff.places[i]));
    await page.screenshot({ path: path.join(shots, 'exercise_noms-objets-places.png') });
    assert.match(await check(page, messages), /\nParfait : tous les\s+objets sont correctement placés\.$/);
    assert.deepEqual(errors, []);
});
