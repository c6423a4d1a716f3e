// Pages made by the page generation from working folders where some files are
// links to other files of the folder: the page goes without each, names each
// once in the program's message, and in Chromium loads everything it names.
// Without its reference picture no page is made at all. An object whose
// media files all fail their check or are missing is not on the page at all.
//
//   node left_off_page_test.mjs
//
// Screenshots land in test-output/browser/left-off/.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';
import { check, dragCentreTo, keepMessages, placeCentre } from './exerciselearner.mjs';
import { binDir, launchBrowser, openPage, outputDir, runDriver, tempFolder } from './harness.mjs';

const screenshots = outputDir('browser/left-off');
const folders = [];
let browser;

after(async () => {
    if (browser) await browser.close();
    for (const folder of folders) fs.rmSync(folder, { recursive: true, force: true });
});

// Makes the page of project with a page driver; returns its exit status and
// the messages it printed.
function makePage(driver, project) {
    const run = spawnSync(path.join(binDir, driver), [project], {
        encoding: 'utf8',
        env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' },
    });
    return { status: run.status, page: run.stdout.trim(), messages: run.stderr };
}

// Replaces each file of the folder by a link to target, another file of it.
function linkTo(target, files) {
    for (const file of files) {
        fs.rmSync(file, { force: true });
        fs.symlinkSync(target, file);
    }
}

// The message that tells the links left out, and how many times a name is in it.
function linkedMessage(messages) {
    return messages.split('\n').filter((line) => line.startsWith('Ces fichiers du dossier de travail sont des liens'));
}

async function loadWithoutFailures(pagePath, shot) {
    browser ??= await launchBrowser();
    const { page, errors } = await openPage(browser.context, pagePath);
    // Every picture the page shows was loaded: none is broken.
    const broken = await page.evaluate(() =>
        [...document.images].filter((i) => i.complete && i.naturalWidth === 0).map((i) => i.src),
    );
    await page.screenshot({ path: path.join(screenshots, shot) });
    return { page, errors, broken };
}

test('exercise: linked picture object, fixed picture and sound variant are left out and told', async () => {
    const work = tempFolder('vellumo-leftoff-exercise-');
    folders.push(work);
    const project = runDriver('exercise_page_fixture', [work, '--media']);
    const img = path.join(work, 'img');
    linkTo(path.join(img, 'nuage.png'), [path.join(img, 'Arbre.png'), path.join(img, 'soleil.png')]);
    linkTo(path.join(work, 'media', 'Cloche.MP3'), [path.join(work, 'media', 'Cloche.ogg')]);
    const run = makePage('vellumo_makeexercise', project);
    assert.equal(run.status, 0, run.messages);
    const told = run.messages;
    for (const name of ['Arbre.png', 'soleil.png', 'Cloche.ogg'])
        assert.equal(told.split(name).length - 1, 1, `${name} told once:\n${told}`);
    assert.equal(linkedMessage(told).length, 1, told);
    const { page, errors, broken } = await loadWithoutFailures(run.page, 'exercise.png');
    assert.deepEqual(errors, []);
    assert.deepEqual(broken, []);
    const sources = await page.evaluate(() =>
        [...document.querySelectorAll('[src]')].map((e) => e.getAttribute('src')),
    );
    for (const source of sources)
        if (!/^https?:/.test(source)) assert.ok(fs.existsSync(path.join(path.dirname(run.page), source)), source);
    // The object whose picture is left out is not on the page: "maison" takes its number.
    assert.equal(await page.locator('#item .dpl', { hasText: "l'arbre" }).count(), 0);
    assert.equal(await page.locator('#objet0').getAttribute('alt'), 'maison');
    // The fixed picture left out keeps its place, an empty box: no picture in it.
    assert.equal(await page.locator('#objRef0').count(), 1);
    assert.equal(await page.locator('#objRef0 *').count(), 0);
});

test('presentation: linked zone picture and background are left out and told', async () => {
    const work = tempFolder('vellumo-leftoff-presentation-');
    folders.push(work);
    const project = runDriver('presentation_page_fixture', ['colonne-g', work, '--project']);
    const img = path.join(work, 'img');
    linkTo(path.join(img, 'IMG_0001.JPG'), [path.join(img, 'Zone Église.png'), path.join(img, 'Fond Bleu.JPG')]);
    const run = makePage('vellumo_makepage', project);
    assert.equal(run.status, 0, run.messages);
    for (const name of ['Zone Église.png', 'Fond Bleu.JPG'])
        assert.equal(run.messages.split(name).length - 1, 1, `${name} told once:\n${run.messages}`);
    const { page, errors, broken } = await loadWithoutFailures(run.page, 'presentation.png');
    assert.deepEqual(errors, []);
    assert.deepEqual(broken, []);
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundImage), 'none');
});

test('no page is made without its reference picture, in either module', () => {
    for (const [fixture, driver, picture] of [
        ['exercise_page_fixture', 'vellumo_makeexercise', 'carte.png'],
        ['presentation_page_fixture', 'vellumo_makepage', 'IMG_0001.JPG'],
    ]) {
        const work = tempFolder('vellumo-leftoff-reference-');
        folders.push(work);
        const project =
            fixture === 'exercise_page_fixture'
                ? runDriver(fixture, [work])
                : runDriver(fixture, ['infobulles', work, '--project']);
        const reference = path.join(work, 'img', picture);
        linkTo(path.join(work, 'img', fs.readdirSync(path.join(work, 'img')).find((f) => f !== picture)), [reference]);
        const run = makePage(driver, project);
        assert.equal(run.status, 1, driver);
        assert.ok(
            run.messages.includes(`La page Web n'a pas été créée\u00A0: l'image de référence\r\n${picture}\r\nest un lien`),
            run.messages,
        );
        assert.equal(fs.existsSync(path.join(work, 'html')), false, driver);
    }
});

// Every media file a page or its script names, by the name it gives: each must be in html/media.
function namedMedia(pagePath) {
    const html = path.dirname(pagePath);
    const base = path.basename(pagePath, '.htm');
    const text = ['.htm', '.js']
        .map((extension) => path.join(html, base + extension))
        .filter((file) => fs.existsSync(file))
        .map((file) => fs.readFileSync(file, 'latin1'))
        .join('\n');
    return [...text.matchAll(/media\/([^"'&\\ <>|]+)/g)].map((match) => match[1]);
}

async function mediaNamedInBrowser(pagePath) {
    browser ??= await launchBrowser();
    const { page, errors } = await openPage(browser.context, pagePath);
    const named = await page.evaluate(() => [
        ...[...document.querySelectorAll('[src]')].map((e) => e.getAttribute('src')),
        ...[...document.querySelectorAll('param[name=flashvars]')].map((e) => e.getAttribute('value')),
    ]);
    await page.close();
    return { errors, named: named.filter((value) => /media\//.test(value)) };
}

test('a media file failing its check is named nowhere in the page, in either module', async () => {
    const cases = [
        {
            name: 'exercise',
            make: (work) => runDriver('exercise_page_fixture', [work, '--media']),
            driver: 'vellumo_makeexercise',
            spoiled: ['Cloche.MP3', 'Cloche.ogg'],
        },
        {
            name: 'presentation',
            make: (work) => runDriver('presentation_page_fixture', ['infobulles', work, '--project']),
            driver: 'vellumo_makepage',
            spoiled: ['Clip.wav'],
        },
    ];
    for (const c of cases) {
        const work = tempFolder(`vellumo-leftoff-media-${c.name}-`);
        folders.push(work);
        const project = c.make(work);
        for (const name of c.spoiled) fs.writeFileSync(path.join(work, 'media', name), 'pas un son');
        const run = makePage(c.driver, project);
        assert.equal(run.status, 0, run.messages);
        assert.ok(run.messages.includes('ne sont pas des images ou des médias valides'), run.messages);
        const published = fs.readdirSync(path.join(path.dirname(run.page), 'media'));
        const named = namedMedia(run.page);
        for (const name of named) assert.ok(published.includes(name), `${c.name}: ${name} named, not published`);
        for (const spoiled of c.spoiled)
            assert.ok(!named.some((name) => name.toLowerCase() === spoiled.toLowerCase()), `${c.name}: ${spoiled}`);
        const shown = await mediaNamedInBrowser(run.page);
        assert.deepEqual(shown.errors, [], c.name);
        for (const value of shown.named) {
            const name = value.replace(/^.*media\//, '').replace(/[&?].*$/, '');
            assert.ok(published.includes(name), `${c.name}: the page shows ${value}`);
        }
    }
});

// Every movable object of an exercise page shows what it is: a picture, or a
// handle with a frame or a player. None is an empty box.
async function movableObjects(page) {
    await page.waitForFunction(() => document.querySelectorAll('#item .dpl').length > 0);
    return page.evaluate(() =>
        [...document.querySelectorAll('#item .dpl')].map((e) => ({
            id: e.id,
            shows: e.tagName === 'IMG' ? 'picture' : e.querySelector('iframe, audio, video')?.tagName.toLowerCase(),
        })),
    );
}

test('an exercise object without its picture or any of its media files is not on the page, and the check counts the others', async () => {
    // The sample exercise: l'arbre (objet0), maison, the text Soleil, nuage
    // (no place), its sound and its video; places in picture pixels: left,
    // right, top, bottom.
    const arbre = [50, 150, 50, 150];
    const maison = [300, 420, 200, 320];
    const soleil = [500, 650, 40, 140];
    const sound = [100, 400, 300, 390];
    const video = [450, 690, 230, 390];
    const cases = [
        {
            name: 'sound failing its check',
            spoil: (work) =>
                ['Cloche.MP3', 'Cloche.ogg'].forEach((f) => fs.writeFileSync(path.join(work, 'media', f), 'pas un son')),
            told: ['ne sont pas des images ou des médias valides', 'Cloche.MP3', 'Cloche.ogg'],
            // The video takes the number the sound leaves.
            shows: ['picture', 'picture', 'iframe', 'picture', 'video'],
            places: [arbre, maison, soleil, null, video],
        },
        {
            name: 'video missing',
            spoil: (work) => fs.rmSync(path.join(work, 'media', 'film.mp4')),
            told: ['Ces fichiers manquent dans le dossier de travail', 'film.mp4'],
            shows: ['picture', 'picture', 'iframe', 'picture', 'audio'],
            places: [arbre, maison, soleil, null, sound],
        },
        // The message says the page was made without the picture: the
        // learner sees no label in its stead, and every other object numbers
        // one lower.
        {
            name: 'picture missing',
            spoil: (work) => fs.rmSync(path.join(work, 'img', 'Arbre.png')),
            told: ['Ces fichiers manquent dans le dossier de travail\u00A0; la page Web a été créée sans eux', 'Arbre.png'],
            shows: ['picture', 'iframe', 'picture', 'audio', 'video'],
            places: [maison, soleil, null, sound, video],
        },
        {
            name: 'a sound named as the picture',
            spoil: (work) => fs.copyFileSync(path.join(work, 'media', 'Cloche.MP3'), path.join(work, 'img', 'Arbre.png')),
            told: ['ils n\'ont pas été copiés dans la page Web', 'Arbre.png'],
            shows: ['picture', 'iframe', 'picture', 'audio', 'video'],
            places: [maison, soleil, null, sound, video],
        },
    ];
    for (const c of cases) {
        const work = tempFolder('vellumo-leftoff-object-');
        folders.push(work);
        const project = runDriver('exercise_page_fixture', [work, '--media', '--video']);
        c.spoil(work);
        const run = makePage('vellumo_makeexercise', project);
        assert.equal(run.status, 0, run.messages);
        for (const text of c.told) assert.ok(run.messages.includes(text), `${c.name}: ${text}\n${run.messages}`);
        browser ??= await launchBrowser();
        const { page, errors } = await openPage(browser.context, run.page);
        const messages = keepMessages(page);
        const shown = (await movableObjects(page)).sort((a, b) => a.id.localeCompare(b.id));
        assert.deepEqual(shown, c.shows.map((shows, i) => ({ id: `objet${i}`, shows })), c.name);
        const audio = c.shows.indexOf('audio');
        if (audio >= 0) await page.waitForFunction((id) => document.querySelector(`#objet${id} audio`)?.readyState >= 1, audio);
        for (const [i, place] of c.places.entries())
            if (place) await dragCentreTo(page, `objet${i}`, await placeCentre(page, place));
        await page.screenshot({ path: path.join(screenshots, `object-${c.name.replaceAll(' ', '-')}.png`) });
        const result = await check(page, messages);
        assert.equal(result, "Résultat : 100%       (Nombre d'essais : 0)\nParfait : tous les  objets sont correctement placés.", c.name);
        assert.deepEqual(errors, [], c.name);
        await page.close();
    }
});

test('a presentation zone without any of its media files has no player nor box for them', async () => {
    const cases = [
        { name: 'failing its check', spoil: (file) => fs.writeFileSync(file, 'pas un son'), told: 'ne sont pas des images ou des médias valides' },
        { name: 'missing', spoil: (file) => fs.rmSync(file), told: 'Ces fichiers manquent dans le dossier de travail' },
    ];
    for (const c of cases) {
        const work = tempFolder('vellumo-leftoff-zone-');
        folders.push(work);
        const project = runDriver('presentation_page_fixture', ['infobulles', work, '--project']);
        c.spoil(path.join(work, 'media', 'Clip.wav'));
        const run = makePage('vellumo_makepage', project);
        assert.equal(run.status, 0, run.messages);
        assert.ok(run.messages.includes(c.told) && run.messages.includes('Clip.wav'), `${c.name}\n${run.messages}`);
        browser ??= await launchBrowser();
        const { page, errors } = await openPage(browser.context, run.page);
        const players = await page.evaluate(() => document.querySelectorAll('[id^="media"], audio, video, object').length);
        assert.equal(players, 0, c.name);
        assert.deepEqual(errors, [], c.name);
        await page.close();
    }
});
